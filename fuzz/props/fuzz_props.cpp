// Fuzz target of the props readers of outside input: the first byte picks the reader, the rest is
// what a save or a peer sent. The attachment list is read by a prop with five attachment slots in a
// small manager (nothing may be read outside the input, and a refused list attaches nothing); a
// peer's network information, damage event or a save may never leave the prop's health outside its
// item's range, and a peer's prop state is finite and names an owner before it is taken; a vehicle's
// driver input is finite and in range; a peer's break is taken whole or not at all (a refused one
// hides nothing), a portable prop's saved part mask never names meshes its model lacks, a door's
// state from a peer is always one the door can hold, a station lays only a free prop of the world
// in its slot 0, and the zombie tank's grinder and hose stay within their bounds. A slot machine's
// saved byte changes only its payouts and two flags, the casino logic's Configure never names a part
// or function outside the huge machine's bank (its game scene's casino state's), and a launcher queue holds only the prop its launcher
// throws. A queen bee takes a peer's behaviour change only with a kind of its own and a finite
// position, and a save's record only with a zombie of the records, a player and its jar. A rollable
// takes only a finite drive force, and a thrown bouncing prop or a cannon's shot is taken only with
// finite motion. A joining peer's minigame state is taken only as a bike tutorial record in range, and a
// peer's points change keeps a running minigame's scores and ranking whole. The economy AI's save word
// hides only the prop it names, and only when a prop has that id.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/props/propsfixture.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propjoinstream.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/zombietank.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamestickit.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"

namespace {
fuzzprops::cPropsWorld* gWorld = nullptr;
// A game scene, whose casino state holds the huge machine's bank.
gametest::cGameWorld* gGameWorld = nullptr;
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
// A zombie tank driven by player 0, with zombies 0 to 39 this machine holds.
class cTankRig : public cZombieTankServices {
public:
    static constexpr int32_t NUM_ZOMBIES = 40;
    explicit cTankRig(cEnvironmentManager& manager) : mDriver(nullptr, 0, 0) {
        for (int32_t i = 0; i < NUM_ZOMBIES; ++i) mZombies[i].mZombieIndex = i;
        tDynamicPropParams params;
        params.mName = "FuzzTank";
        mProp = manager.CreateDynamicProp(params);
        mProp->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mTank = std::make_unique<cZombieTank>(mProp);
        mProp->SetExtension(mTank.get());
        SetZombieTankServices(this);
    }
    void Restart() {
        mTank = std::make_unique<cZombieTank>(mProp);
        mProp->SetExtension(mTank.get());
        mTank->AddPassenger(&mDriver);
        for (cZombieInfo& zombie : mZombies) zombie.GetDeadReckonInfo()->mFlags = 0;
    }
    cZombieInfo* FindZombie(cScene*, int32_t index) override {
        return index >= 0 && index < NUM_ZOMBIES ? &mZombies[index] : nullptr;
    }
    void SendGrab(cZombieTank&, cZombieInfo&) override {}
    void SendHose(cZombieTank&, bool) override {}
    cDynamicProp* Prop() { return mProp; }
    cZombieTank& Tank() { return *mTank; }

private:
    cPlayerActor mDriver;
    testsupport::cLoneZombie mZombies[NUM_ZOMBIES];
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cZombieTank> mTank;
};

// The vehicle events a peer sends, as the handlers take them: whatever arrives, the grinder holds
// at most 30 distinct zombies and the hose supply stays within 0 to 1.
void ReadVehicleEvents(const uint8_t* data, uint32_t size) {
    static cTankRig rig(gWorld->Manager());
    rig.Restart();
    cZombieTank& tank = rig.Tank();
    cHandlerServices services;
    for (uint32_t at = 0; at + 5 <= size; at += 5) {
        const int32_t sender = data[at + 1] & 0x3;
        const int32_t index = static_cast<int32_t>(data[at + 2] | data[at + 3] << 8);
        const bool bit = (data[at + 4] & 1) != 0;
        switch (data[at] % 3) {
            case 0: services.RequestVehicleFlip(bit ? rig.Prop() : gWorld->Owner()); break;
            case 1: tank.ReceiveGrab(sender, rig.FindZombie(nullptr, index)); break;
            default: tank.ReceiveHose(sender, bit); break;
        }
        tank.Update(0.1f);
        if (tank.GetHeldCount() < 0 || tank.GetHeldCount() > cZombieTank::MAX_HELD_ZOMBIES) __builtin_trap();
        for (int32_t i = 0; i < tank.GetHeldCount(); ++i)
            for (int32_t j = i + 1; j < tank.GetHeldCount(); ++j)
                if (tank.GetHeld(i).mZombie.mZombie == tank.GetHeld(j).mZombie.mZombie) __builtin_trap();
        if (!(tank.mHoseSupply >= 0.0f && tank.mHoseSupply <= 1.0f)) __builtin_trap();
    }
}
// The noose actions a peer sends: a launch that is not finite never reaches the hook.
void ReadNooseActions(const uint8_t* data, uint32_t size) {
    static cPlayerActor holder(nullptr, 0, 0);
    static cPlayerActor target(nullptr, 0, 1);
    cHangmanNooseRig rig;
    for (uint32_t at = 0; at + 17 <= size; at += 17) {
        const COORD3 direction(ReadFloat(data + at + 1), ReadFloat(data + at + 5), ReadFloat(data + at + 9));
        const float speed = ReadFloat(data + at + 13);
        const int32_t action = data[at] % 8;
        const COORD3 before = rig.mHookVelocity;
        const bool taken = rig.ApplyAction(action, &holder, &target, direction, speed);
        const bool finite = std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z) &&
                            std::isfinite(speed);
        // A launch that is not finite is refused and leaves the hook's flight as it was.
        if (action == cHangmanNooseRig::ACTION_LAUNCH && !finite &&
            (taken || !(rig.mHookVelocity.x == before.x) || !(rig.mHookVelocity.y == before.y) ||
             !(rig.mHookVelocity.z == before.z)) &&
            std::isfinite(before.x + before.y + before.z))
            __builtin_trap();
        rig.Step(0.02f);
        if (!std::isfinite(rig.mSpinAngle)) __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    gGameWorld = new gametest::cGameWorld;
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

// A peer's hand-over and seat toggles: the owner is a player or nobody, the seats stay packed at the
// front, never past the eight seats nor the item's count, and no zombie sits twice.
void ReadPushable(const uint8_t* data, uint32_t size) {
    if (size < 4) return;
    static fuzzprops::cPushableRig rig(gWorld->Manager());
    rig.Restart(static_cast<int8_t>(data[3]), data[2]);
    cPushable& pushable = rig.Pushable();
    cDynamicPropExtension::tNetworkInfo info;
    pushable.FillNetworkInfo(info);
    info.mOwner = static_cast<int8_t>(data[0]);
    info.mSender = static_cast<int8_t>(data[1]);
    pushable.ApplyNetworkInfo(info);
    if (pushable.GetOwningPlayer() < 0 || pushable.GetOwningPlayer() > 4) __builtin_trap();
    for (uint32_t at = 4; at < size; ++at) {
        const uint8_t step = data[at];
        if (step == fuzzprops::cPushableRig::DETACH_ALL)
            pushable.AttachZombie(nullptr);
        else if (step == fuzzprops::cPushableRig::UPDATE)
            pushable.UpdateZombies(0.5f);
        else if (step >= fuzzprops::cPushableRig::STOP_RIDING)
            rig.Zombie(step - fuzzprops::cPushableRig::STOP_RIDING)->mFlags &= ~cPushable::ZOMBIE_RIDING;
        else
            pushable.AttachZombie(rig.Zombie(step));
        const int32_t count = pushable.GetNumZombiesAttached();
        if (count > pushable.GetNumZombiesAttachable() || pushable.GetNumZombiesAttachable() > cPushable::NUM_SEATS)
            __builtin_trap();
        for (int32_t seat = 0; seat < cPushable::NUM_SEATS; ++seat) {
            if ((seat < count) != (pushable.GetAttachedZombie(seat) != nullptr)) __builtin_trap();
            for (int32_t other = seat + 1; other < count; ++other)
                if (pushable.GetAttachedZombie(other) == pushable.GetAttachedZombie(seat)) __builtin_trap();
        }
    }
    pushable.AttachZombie(nullptr);
}

// What the pushable's events reach around it: a registry of its own, the pusher the player events
// name, and the zombies of the rig by index; every interaction event it sends is checked.
class cPushableEventServices : public cGameObjectServices, public cPushableServices {
public:
    explicit cPushableEventServices(fuzzprops::cPushableRig& rig) : mRig(rig) {}
    cZombiePropRegistry* GetZombiePropRegistry(cDynamicProp&) override { return &mRegistry; }
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        if (event.mBroadcastType != cZombieInteractWithObjectBroadcastEvent::TYPE) return;
        const auto& interact = static_cast<const cZombieInteractWithObjectBroadcastEvent&>(event);
        if (interact.mProp != mRig.Prop() || interact.mZombie == nullptr || !interact.mZombie->IsActive())
            __builtin_trap();
    }
    bool IsPushing(const cGameActor& actor) override { return &actor == mPushing; }
    cZombieInfo* FindZombie(cScene*, int32_t index) override {
        return index >= 0 && index < fuzzprops::cPushableRig::NUM_ZOMBIES ? mRig.Zombie(index) : nullptr;
    }
    void Install() {
        SetGameObjectServices(this);
        SetPushableServices(this);
    }
    void Uninstall() {
        mRig.Pushable().ReleaseRider();
        mRig.Pushable().mRiderPending = mRig.Pushable().mRiderWaiting = false;
        mRig.Pushable().mParentLink.mParent.SetActor(nullptr);
        mPushing = nullptr;
        mRegistry.Clear();
        SetPushableServices(nullptr);
        SetGameObjectServices(nullptr);
    }

    fuzzprops::cPushableRig& mRig;
    cZombiePropRegistry mRegistry;
    const cGameActor* mPushing = nullptr;
};

// The zombie and player events as the handlers hand them to a pushable: whoever rides, takes or
// lets go in whatever order, the registry names the rider alone and the seats stay within the item's.
void ReadPushableEvents(const uint8_t* data, uint32_t size) {
    static fuzzprops::cPushableRig rig(gWorld->Manager());
    static cPlayerActor players[2] = {cPlayerActor(nullptr, 0, 0), cPlayerActor(nullptr, 0, 1)};
    static tZombieBodyPart parts[fuzzprops::cPushableRig::NUM_ZOMBIES];
    static cPhysicsObject bodies[fuzzprops::cPushableRig::NUM_ZOMBIES];
    rig.Restart(8, 0);
    cPushableEventServices services(rig);
    services.Install();
    cPushable& pushable = rig.Pushable();
    cDynamicProp* prop = rig.Prop();
    cHandlerServices seam;
    for (uint32_t at = 0; at < size; ++at) {
        const int32_t k = data[at] & 0xF;
        cZombieInfo* zombie = rig.Zombie(k);
        cPlayerActor& player = players[k & 1];
        switch (data[at] >> 4) {
            case 0: seam.SetPusher(prop, zombie); break;     // ZombieInteractWithObject, take
            case 1: seam.DropPushable(zombie, prop); break;  // and let go
            case 2: seam.ReleaseAttachments(prop); break;    // DetachPropFromZombie
            case 3:
                zombie->mBodyPart = &parts[k % fuzzprops::cPushableRig::NUM_ZOMBIES];
                zombie->mPhysicsObject = &bodies[k % fuzzprops::cPushableRig::NUM_ZOMBIES];
                break;
            case 4:
                zombie->mBodyPart = nullptr;
                zombie->mPhysicsObject = nullptr;
                break;
            case 5:  // AttachPushableToPlayer, take
                pushable.mParentLink.mParent.SetActor(&player);
                services.mPushing = &player;
                seam.SetPushableUser(prop, &player);
                break;
            case 6:  // and let go
                seam.SetPushableUser(prop, nullptr);
                services.mPushing = nullptr;
                pushable.mParentLink.mParent.SetActor(nullptr);
                break;
            case 7: pushable.AttachZombie(zombie); break;
            default:
                pushable.Update(0.1f);
                pushable.PostPhysicsUpdate(0.1f);
                break;
        }
        if (services.mRegistry.Find(prop) != pushable.GetRider() ||
            pushable.GetNumZombiesAttached() > pushable.GetNumZombiesAttachable())
            __builtin_trap();
    }
    services.Uninstall();
    pushable.AttachZombie(nullptr);
}

// A peer's or a save's pushable record: the first byte picks the zombie that rides here (none above
// 9). Nothing is read past the input and only an event naming this prop and a zombie in play is sent.
void ReadPushableChildren(uint8_t* data, uint32_t size) {
    if (size < 1) return;
    static fuzzprops::cPushableRig rig(gWorld->Manager());
    rig.Restart(8, 0);
    rig.Prop()->mTransform->mInstanceId = fuzzprops::PUSHABLE_ID;
    cPushableEventServices services(rig);
    services.Install();
    if (data[0] < fuzzprops::cPushableRig::NUM_ZOMBIES) rig.Pushable().SetRider(rig.Zombie(data[0]));
    cAIMemoryStream stream(data + 1, size - 1, true);
    uint32_t cursor = 0;
    rig.Pushable().SerializeChildren(stream, cursor, 0);
    if (cursor > size - 1) __builtin_trap();
    services.Uninstall();
}

// One slot machine rig for both casino readers: its huge parts hold the bank's entries.
fuzzprops::cSlotMachineRig& SlotRig() {
    static fuzzprops::cSlotMachineRig rig(gWorld->Manager());
    return rig;
}

// A save's slot machine record: nothing read past it, and only the payouts, DISABLED and PAYOUTS_SET
// change.
void ReadSlotMachineSave(uint8_t* data, uint32_t size) {
    gWorld->Clear();
    cSlotMachine& machine = SlotRig().Machine();
    const uint32_t kept = cSlotMachine::DISABLED | cSlotMachine::PAYOUTS_SET | cSlotMachine::PAYOUTS_MASK;
    const uint32_t before = machine.GetSlotFlags() & ~kept;
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    machine.SerializeChildren(stream, cursor, 0);
    machine.ClearLinks();
    if (cursor > size || (machine.GetSlotFlags() & ~kept) != before || machine.GetPayoutsLeft() > 31) __builtin_trap();
}

fuzzprops::cDispenserRig& DispenserRig() {
    static fuzzprops::cDispenserRig rig(gWorld->Manager());
    return rig;
}

// The dispensers' services are the rig's while a reader runs, and the defaults again after it.
struct tDispenserServicesScope {
    explicit tDispenserServicesScope(fuzzprops::cDispenserRig& rig) {
        SetDispenserServices(&rig);
        SetSlotMachineServices(&rig);
        rig.Restart();
    }
    ~tDispenserServicesScope() {
        SetDispenserServices(nullptr);
        SetSlotMachineServices(nullptr);
    }
};

// A save's vending machine record: nothing read past it, and the stock a byte can hold.
void ReadVendingSave(uint8_t* data, uint32_t size) {
    fuzzprops::cDispenserRig& rig = DispenserRig();
    tDispenserServicesScope scope(rig);
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool ok = rig.Vending().SerializeChildren(stream, cursor, 0);
    const int32_t stock = rig.Vending().GetStock();
    if (cursor > size || stock < 0 || stock > 255 || (!ok && stock != fuzzprops::VENDING_STOCK)) __builtin_trap();
}

// A peer's sale at the machine, the first byte choosing the buyer; sales never take the stock below
// zero, and only this machine's buyer pays, once for each item.
void ReadMachineActivate(uint8_t* data, uint32_t size) {
    fuzzprops::cDispenserRig& rig = DispenserRig();
    tDispenserServicesScope scope(rig);
    cPacketBuffer buffer(data, static_cast<int32_t>(size), cPacketBuffer::MODE_BINARY);
    cMachineActivateBroadcastEvent activate;
    activate.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    cGameActor* buyer = size > 0 ? rig.Player(data[0]) : nullptr;
    for (int32_t sale = 0; sale <= fuzzprops::VENDING_STOCK; ++sale) rig.Vending().OnMachineActivate(buyer);
    const bool local = buyer == rig.Player(0);
    if (rig.Vending().GetStock() != 0 || rig.GetCharged() != (local ? 50 * fuzzprops::VENDING_STOCK : 0))
        __builtin_trap();
}

// A peer's clothing event applied as the clothing manager does, then the dispenser used to put its
// shoes on and take them off again over whatever names it left.
void ReadPutOnClothing(uint8_t* data, uint32_t size) {
    fuzzprops::cDispenserRig& rig = DispenserRig();
    tDispenserServicesScope scope(rig);
    cPacketBuffer buffer(data, static_cast<int32_t>(size), cPacketBuffer::MODE_BINARY);
    cPlayerPutOnClothingBroadcastEvent clothing;
    clothing.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    rig.Apply(clothing);
    rig.Dispenser().Use(rig.Player(0));
    rig.Dispenser().Use(rig.Player(0));
    for (int32_t part = 0; part < cClothingManager::NUM_PARTS; ++part)
        if (rig.Clothing().GetSource(0, part)->mGiver != nullptr) __builtin_trap();
}

fuzzprops::cHugeMachineRig& HugeRig() {
    static fuzzprops::cHugeMachineRig rig(*gGameWorld->Scene().GetAIManager()->GetEnvironmentManager());
    return rig;
}

// The casino logic's set-up of a huge machine part from its own tables, through the scene's bank that
// every part stands in.
void ReadHugeConfigure(const uint8_t* data, uint32_t size) {
    if (size < 8) return;
    fuzzprops::cHugeMachineRig& rig = HugeRig();
    cSlotMachineBank* bank = rig.Bank();
    if (bank == nullptr) __builtin_trap();
    int32_t value = 0;
    std::memcpy(&value, data + 4, sizeof(value));
    bank->Configure(static_cast<int8_t>(data[0]), data[1] != 0, data[2] != 0, static_cast<int8_t>(data[3]), value);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t function = rig.Part(i).GetFunction();
        if (!rig.Part(i).IsRegistered() || function < 0 || function >= cSlotMachineBank::NUM_ENTRIES ||
            rig.Part(i).GetCostHundreds() > 255)
            __builtin_trap();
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

fuzzprops::cQueenBeeRig& QueenBeeRig() {
    static fuzzprops::cQueenBeeRig rig(gWorld->Manager());
    return rig;
}

// Whatever the bee took, it keeps a behaviour of its own and a finite place, also through its frames.
void CheckQueenBee(fuzzprops::cQueenBeeRig& rig) {
    cQueenBee& bee = rig.Bee();
    for (int32_t frame = 0; frame < 3; ++frame) {
        const int32_t behaviour = bee.GetBehaviour();
        if (behaviour < cQueenBee::BEHAVIOUR_HOVER || behaviour > cQueenBee::BEHAVIOUR_HUNT) __builtin_trap();
        const COORD3 at = bee.GetOwner()->mTransform->mPosition;
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) __builtin_trap();
        if (!std::isfinite(bee.mTargetPos.x) || !std::isfinite(bee.mTargetPos.y) || !std::isfinite(bee.mTargetPos.z))
            __builtin_trap();
        if (bee.GetZombie() != nullptr && !rig.IsZombie(bee.GetZombie())) __builtin_trap();
        if (bee.GetJar() != nullptr && bee.GetJar() != rig.Jar()) __builtin_trap();
        bee.Update(0.1f);
    }
}

// A peer's behaviour change as the event's reader rebuilds it: nothing read past it, and a refused
// change (a kind the bee has not, a position that is not finite) leaves the bee as it was.
void ReadQueenBeeChange(uint8_t* data, uint32_t size) {
    fuzzprops::cQueenBeeRig& rig = QueenBeeRig();
    rig.Restart();
    cPacketBuffer buffer(data, static_cast<int32_t>(size), cPacketBuffer::MODE_BINARY);
    cQueenBeeBehaviourChangeBroadcastEvent change;
    change.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    // This machine resolves the event's prop to the bee, and its actor (by the reference's first
    // byte) to one of its players or none.
    cGameActor* actor = size > 0 && (data[0] & 1) != 0 ? rig.Player(data[0] >> 1) : nullptr;
    cQueenBee& bee = rig.Bee();
    const COORD3 before = bee.GetOwner()->mTransform->mPosition;
    const bool taken = bee.ApplyBehaviourChange(change.mBehaviour, actor, change.mPosition);
    if (taken != cQueenBee::IsAcceptableChange(change.mBehaviour, change.mPosition)) __builtin_trap();
    if (!taken && !(bee.GetOwner()->mTransform->mPosition == before)) __builtin_trap();
    CheckQueenBee(rig);
}

// A save's bee record: nothing read past it, and only a zombie of the records, a player and the
// bee's own jar are taken.
void ReadQueenBeeSave(uint8_t* data, uint32_t size) {
    fuzzprops::cQueenBeeRig& rig = QueenBeeRig();
    rig.Restart();
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool ok = rig.Bee().SerializeChildren(stream, cursor, 0);
    if (cursor > size) __builtin_trap();
    cGameActor* target = rig.Bee().GetTarget();
    if (target != nullptr && !rig.IsPlayer(target)) __builtin_trap();
    if (!ok && (rig.Bee().GetZombie() != nullptr || rig.Bee().GetJar() != nullptr)) __builtin_trap();
    CheckQueenBee(rig);
}

fuzzprops::cCasinoRig& CasinoRig() {
    static fuzzprops::cCasinoRig rig(gWorld->Manager());
    return rig;
}

// A booth's start or end request from a peer: an end frees the booth whoever it names, a request
// changes nothing on the booth (only the host answers it, with a grant).
void ReadMicroGameActivate(uint8_t* data, uint32_t size) {
    if (size < 1) return;
    fuzzprops::cCasinoRig& rig = CasinoRig();
    rig.Restart();
    cHandlerServices handlers;
    tMinigameStepArgs args;
    args.mActors[0] = rig.Player(0);
    args.mProps[0] = rig.Booth().GetOwner();
    if ((data[0] & 1) != 0) handlers.RunMinigameStep(eMinigameStep::MICROGAME_START, args);
    const int32_t userBefore = rig.Booth().GetUser();
    cPacketBuffer buffer(data + 1, static_cast<int32_t>(size - 1), cPacketBuffer::MODE_BINARY);
    cMicroGameActivateBroadcastEvent activate;
    activate.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    cGameActor* actor = (data[0] & 2) != 0 ? rig.Player(data[0] >> 2) : nullptr;
    if (handlers.GetMicroGame(rig.Booth().GetOwner()) != &rig.Booth()) __builtin_trap();
    if (!activate.mActivate) {
        args.mActors[0] = actor;
        handlers.RunMinigameStep(eMinigameStep::MICROGAME_STOP, args);
        if (rig.Booth().GetUser() != cMicroGame::FREE) __builtin_trap();
    } else if (rig.Booth().GetUser() != userBefore) {
        __builtin_trap();
    }
    rig.Booth().Update(0.1f);
}

// A grant from a peer: it counts only from the host, and the price is taken only when the booth
// starts for it; a second grant takes nothing.
void ReadMicrogameConfirm(uint8_t* data, uint32_t size) {
    if (size < 1) return;
    fuzzprops::cCasinoRig& rig = CasinoRig();
    rig.Restart();
    cHandlerServices handlers;
    tMinigameStepArgs args;
    args.mActors[0] = rig.Player(1);
    args.mProps[0] = rig.Booth().GetOwner();
    if ((data[0] & 1) != 0) handlers.RunMinigameStep(eMinigameStep::MICROGAME_START, args);
    cPacketBuffer buffer(data + 1, static_cast<int32_t>(size - 1), cPacketBuffer::MODE_BINARY);
    cMicrogameActivateConfirmBroadcastEvent confirm;
    confirm.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    void* booth = handlers.GetMicroGame(rig.Booth().GetOwner());
    for (int32_t grant = 0; grant < 2; ++grant) {
        if (confirm.GetHeaderUser() != GetSessionHostUser() || !handlers.IsMicroGameFree(booth)) continue;
        rig.mCharged += handlers.GetMicroGameValue(booth);
        args.mActors[0] = rig.Player(0);
        handlers.RunMinigameStep(eMinigameStep::MICROGAME_START, args);
        if (rig.Booth().IsFree()) __builtin_trap();
    }
    if (rig.mCharged != 0 && rig.mCharged != fuzzprops::cCasinoRig::BOOTH_PRICE) __builtin_trap();
}

// A sale from a peer: only a player 0..3 is taken, a second sale waits for the first drop, and the
// drop happens once, on the buyer's machine only.
void ReadPawnShopActivate(uint8_t* data, uint32_t size) {
    if (size < 1) return;
    fuzzprops::cCasinoRig& rig = CasinoRig();
    rig.Restart();
    cPacketBuffer buffer(data + 1, static_cast<int32_t>(size - 1), cPacketBuffer::MODE_BINARY);
    cPawnShopDisplayActivateBroadcastEvent sale;
    sale.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    cHandlerServices handlers;
    cPawnShopDisplay& display = rig.Display();
    handlers.ActivatePawnShopDisplay(display.GetOwner(), rig.Player(0), sale.mLocalPlayer, sale.mInstanceId);
    handlers.ActivatePawnShopDisplay(display.GetOwner(), rig.Player(1), 1, sale.mInstanceId);
    const bool taken = sale.mLocalPlayer >= 0 && sale.mLocalPlayer <= 3;
    if (display.GetBuyer() != (taken ? sale.mLocalPlayer : 1)) __builtin_trap();
    for (int32_t frame = 0; frame < (data[0] & 0x7) + 1; ++frame) {
        rig.mNow += 1.0f;
        display.Update(1.0f);
    }
    if (rig.mSpawns > (display.GetBuyer() == 0 ? 1 : 0)) __builtin_trap();
}

// The cannon's events as peers and its user send them: only its owner switches it, one actor at a
// time mans it, and its shots stay within the magazine.
void ReadCannonEvents(const uint8_t* data, uint32_t size) {
    static cPlayerActor first(nullptr, 0, 0);
    static cPlayerActor second(nullptr, 0, 1);
    static cDynamicProp* prop = [] {
        tDynamicPropParams params;
        params.mName = "Cannon";
        params.mInstanceId = fuzzprops::CANNON_ID;
        return gWorld->Manager().CreateDynamicProp(params);
    }();
    cCannon cannon(prop);
    prop->SetExtension(&cannon);
    cannon.Init();
    for (uint32_t at = 0; at + 3 <= size; at += 3) {
        const int32_t sender = data[at + 1] & 0x7;
        const bool bit = (data[at + 2] & 1) != 0;
        const bool activeBefore = cannon.IsActive();
        switch (data[at] % 3) {
            case 0:
                if (cannon.ReceiveSetActive(sender, bit) != (sender == cannon.GetOwnerPlayer())) __builtin_trap();
                if (sender != cannon.GetOwnerPlayer() && cannon.IsActive() != activeBefore) __builtin_trap();
                break;
            case 1: {
                cGameActor* user = cannon.GetUser();
                cGameActor* actor = bit ? &second : &first;
                const bool used = cannon.Use(actor);
                if (user != nullptr && user != actor && (used || cannon.GetUser() != user)) __builtin_trap();
                break;
            }
            default: cannon.Fire(); break;
        }
        cannon.Update(0.1f);
        if (cannon.GetShots() < 0 || cannon.GetShots() > cCannon::FULL_SHOTS) __builtin_trap();
    }
    prop->SetExtension(nullptr);
}

// A peer's rollable state: nothing read past it, a record taken carries a finite force, and the ball
// takes its force only through its receive buffer, and only a finite one.
void ReadRollableNetState(const uint8_t* data, uint32_t size) {
    if (size < 1) return;
    static cDynamicProp* prop = [] {
        tDynamicPropParams params;
        params.mName = "HamsterBall";
        params.mInstanceId = fuzzprops::ROLLABLE_ID;
        return gWorld->Manager().CreateDynamicProp(params);
    }();
    cRollableNetState state(data[0] != 0);
    int32_t consumed = 0;
    const int32_t length = static_cast<int32_t>(size - 1);
    if (state.Read(data + 1, length, &consumed)) {
        if (consumed > length || consumed != state.GetWireSize()) __builtin_trap();
        if (!std::isfinite(state.mForceX) || !std::isfinite(state.mForceZ)) __builtin_trap();
    }
    // The same bytes as the ball reads them after the prop state.
    cPropNetState base(data[0] != 0);
    int32_t baseSize = 0;
    if (!base.Read(data + 1, length, &baseSize)) return;
    cRollable ball(prop);
    prop->SetExtension(&ball);
    ball.Init();
    if (ball.ReadNetworkExtra(base, data + 1 + baseSize, length - baseSize)) {
        if (length - baseSize != cRollableNetState::FORCE_WIRE_SIZE) __builtin_trap();
        ball.ApplyNetworkState(base.GetParity());
    }
    if (!std::isfinite(ball.GetForceX()) || !std::isfinite(ball.GetForceZ())) __builtin_trap();
    prop->SetExtension(nullptr);
}

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A peer's throw of a bouncing prop: the receiving check refuses exactly the throws with a value that
// is not a number, and the bouncable placed where an accepted one says keeps its box finite and within
// its limits.
void ReadPropThrown(uint8_t* data, uint32_t size) {
    static cDynamicProp* prop = [] {
        tDynamicPropParams params;
        params.mName = "Bouncable";
        params.mInstanceId = fuzzprops::BOUNCABLE_ID;
        return gWorld->Manager().CreateDynamicProp(params);
    }();
    static cPhysicsObject body;
    cPacketBuffer buffer(data, static_cast<int32_t>(size), cPacketBuffer::MODE_BINARY);
    cPropThrownBroadcastEvent thrown;
    thrown.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    const QUAT& r = thrown.mRotation;
    const bool finite = IsFinite(thrown.mPosition) && IsFinite(thrown.mVelocity) && IsFinite(thrown.mSpin) &&
                        std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w);
    if (thrown.HasFiniteMotion() != finite) __builtin_trap();
    if (!finite) return;
    cBouncable bouncable(prop);
    prop->SetExtension(&bouncable);
    bouncable.Init();
    prop->mPhysicsObject = &body;
    prop->mTransform->mPosition = thrown.mPosition;
    bouncable.Update(0.1f);
    const float limit = cBouncable::PHANTOM_LIMIT + cBouncable::PHANTOM_HALF_EXTENTS.x;
    for (const COORD3& corner : {bouncable.GetBoxMin(), bouncable.GetBoxMax()})
        if (!IsFinite(corner) || std::fabs(corner.x) > limit || std::fabs(corner.y) > limit ||
            std::fabs(corner.z) > limit)
            __builtin_trap();
    prop->mPhysicsObject = nullptr;
    prop->SetExtension(nullptr);
}

// The cannon's shot as a peer sends it: the receiving check refuses exactly the shots with a position,
// rotation, velocity or direction that is not a number.
void ReadCannonShot(uint8_t* data, uint32_t size) {
    cPacketBuffer buffer(data, static_cast<int32_t>(size), cPacketBuffer::MODE_BINARY);
    cCreateAndLaunchPropBroadcastEvent shot;
    shot.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    const cPropCreationParams& params = shot.mRequest.mParams;
    const QUAT& r = params.mRotation;
    const bool finite = IsFinite(params.mPosition) && IsFinite(shot.mRequest.mLinearVelocity) &&
                        IsFinite(shot.mDirection) && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) &&
                        std::isfinite(r.w);
    if (shot.HasFiniteMotion() != finite) __builtin_trap();
}

// A joining peer's minigame state: a record that is taken names the bike tutorial's kind, a finite time
// left within its limit and four scores of at least 0; the read never moves past the bytes.
void ReadMinigameJoinState(uint8_t* data, uint32_t size) {
    static cMiniGameManager* manager = new cMiniGameManager(nullptr);
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool taken = manager->SerialiseJoinState(&stream, &cursor, 0);
    if (cursor > size) __builtin_trap();
    if (!taken || size < 25 || data[0] == 0) return;
    const auto word = [data](uint32_t at) {
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    };
    const uint32_t time = word(5);
    float left;
    std::memcpy(&left, &time, sizeof(left));
    if (word(1) != 2 || !std::isfinite(left) || left < 0.0f || left > cMiniGameManager::BIKE_TUTORIAL_MAX_TIME)
        __builtin_trap();
    for (uint32_t i = 0; i < 4; ++i)
        if (static_cast<int32_t>(word(9 + 4 * i)) < 0) __builtin_trap();
}

// The economy AI's save word in the exterior level, over the props world: it hides the prop of that
// instance id when there is one, and no other prop; the read never moves past the bytes.
void ReadEconomySave(uint8_t* data, uint32_t size) {
    class cWorldEconomy : public cEconomyAI {
    public:
        explicit cWorldEconomy(cEnvironmentManager& props) : cEconomyAI(nullptr), mProps(props) {}

    protected:
        int32_t GetLevelId() const override { return GYROSCOPE_LEVEL; }
        cEnvironmentManager* GetEnvironment() const override { return &mProps; }

    private:
        cEnvironmentManager& mProps;
    };
    static fuzzprops::cPropsWorld* world = new fuzzprops::cPropsWorld;
    static cWorldEconomy* economy = new cWorldEconomy(world->Manager());
    cEnvironmentManager& props = world->Manager();
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
        if (cProp* prop = props.GetPropInSlot(slot); prop != nullptr && prop->mTransform != nullptr)
            prop->mTransform->mFlag &= ~cEconomyAI::PROP_HIDDEN_BIT;
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool read = economy->SerialiseSections(&stream, &cursor, 0);
    if (cursor > size || read != (size >= 4)) __builtin_trap();
    const int32_t word = read ? static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                                     uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24)
                              : cEconomyAI::NO_GYROSCOPE;
    const cProp* named = word != cEconomyAI::NO_GYROSCOPE ? props.GetDynamicPropByInstanceId(word) : nullptr;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        const cProp* prop = props.GetPropInSlot(slot);
        if (prop == nullptr || prop->mTransform == nullptr) continue;
        const bool hidden = (prop->mTransform->mFlag & cEconomyAI::PROP_HIDDEN_BIT) != 0;
        if (hidden != (prop == named)) __builtin_trap();
    }
}

// A peer's points change: only the four scores can change, the ranking stays the four players once each
// and the leader is a player or none.
void ReadMinigamePoints(uint8_t* data, uint32_t size) {
    static cMiniGameStickIt* game = new cMiniGameStickIt(nullptr, 10, 2);
    cPacketBuffer buffer(data, static_cast<int32_t>(size), cPacketBuffer::MODE_BINARY);
    cMinigamePointsChangeBroadcastEvent points;
    points.Read(nullptr, buffer);
    if (buffer.IsMalformed()) return;
    game->OnPointsChange(points);
    bool seen[4] = {};
    for (int32_t position = 0; position < 4; ++position) {
        const int32_t player = game->GetPlayerSlot(position);
        if (player < 0 || player > 3 || seen[player]) __builtin_trap();
        seen[player] = true;
    }
    if (game->mLeader < 0 || game->mLeader > 4) __builtin_trap();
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
        case fuzzprops::READER_PUSHABLE: ReadPushable(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_VEHICLE_EVENTS:
            ReadVehicleEvents(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_NOOSE_ACTIONS:
            ReadNooseActions(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_SLOT_MACHINE_SAVE:
            ReadSlotMachineSave(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_HUGE_CONFIGURE:
            ReadHugeConfigure(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_LAUNCHER_QUEUE:
            ReadLauncherQueue(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_QUEEN_BEE_CHANGE:
            ReadQueenBeeChange(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_QUEEN_BEE_SAVE:
            ReadQueenBeeSave(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_PUSHABLE_EVENTS:
            ReadPushableEvents(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_PUSHABLE_CHILDREN:
            ReadPushableChildren(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_VENDING_SAVE:
            ReadVendingSave(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_MACHINE_ACTIVATE:
            ReadMachineActivate(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_PUT_ON_CLOTHING:
            ReadPutOnClothing(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_MICRO_GAME_ACTIVATE:
            ReadMicroGameActivate(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_MICROGAME_CONFIRM:
            ReadMicrogameConfirm(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_PAWN_SHOP_ACTIVATE:
            ReadPawnShopActivate(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_CANNON_EVENTS:
            ReadCannonEvents(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_ROLLABLE_NET_STATE:
            ReadRollableNetState(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_PROP_THROWN: ReadPropThrown(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_CANNON_SHOT: ReadCannonShot(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_MINIGAME_JOIN_STATE:
            ReadMinigameJoinState(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_MINIGAME_POINTS:
            ReadMinigamePoints(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_ECONOMY_SAVE:
            ReadEconomySave(record.data(), static_cast<uint32_t>(record.size()));
            break;
        default: break;
    }
    return 0;
}
