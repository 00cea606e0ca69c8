// The small world the props readers run in, shared by the fuzz target and its seed writer: an
// environment manager with an owner whose game object has five attachment slots, four free props
// and one held by another owner, a portable prop whose model breaks into two pieces, and a door set
// up from its own placement.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/economy/economyvalues.h"

namespace fuzzprops {

// The first input byte picks the reader; later readers take the next numbers.
enum eReader : uint8_t {
    READER_SERIALIZE_CHILDREN = 0,
    READER_NETWORK_INFO = 1,       // a peer's health, use count and locator value, 12 bytes little-endian
    READER_TAKE_DAMAGE = 2,        // a received damage event's amount (4 bytes) and hit point flag (1 byte)
    READER_NET_STATE = 3,          // a prop's context word (4 bytes) and sender (1 byte), then a prop state
    READER_SERIALIZE = 4,          // the owner's persistent record as a save holds it
    READER_JOIN_STREAM = 5,        // the whole join stream: volumes, props, holders, states, checksum and id queues
    READER_JUICE_RECIPES = 6,      // any bytes as the blender's recipe file
    READER_VEHICLE_NET_STATE = 7,  // a short-form flag (1 byte), then a vehicle's state with its driver input
    READER_PROP_BREAKAGE = 8,  // a received break's piece count (1 byte), then per piece its shape and meshes (2 x 4)
    READER_PORTABLE_SAVE = 9,  // a portable prop's part mask, part count, break generation and mesh (4 x 4)
    READER_DOOR_SYNC = 10,     // a door's replicated state as a peer sends it
    READER_COMBO_STATION_STATE = 11,  // a station kind (1 byte), then the prop on its slot as a save or peer sends it
    READER_PUSHABLE = 12,  // a pushable's hand-over (owner, sender, controller, seats: 4 bytes), then seat toggles
    READER_VEHICLE_EVENTS =
        13,                     // records of 5: event (VehicleFlip, the tank's grab, its hose), sender, zombie (2), bit
    READER_NOOSE_ACTIONS = 14,  // records of 17: the noose action (1), launch direction (3 x 4) and speed (4)
    READER_SLOT_MACHINE_SAVE = 15,  // a slot machine's attachment list and its byte of payouts and flags
    // the casino logic's Configure of a huge machine part: index, enabled, use cost, function (a byte each), value (4)
    READER_HUGE_CONFIGURE = 16,
    READER_LAUNCHER_QUEUE = 17,    // a weaponised vehicle's children, then its launcher queue's count and prop id
    READER_QUEEN_BEE_CHANGE = 18,  // a QueenBeeBehaviourChange's fields as a peer sends them (big-endian)
    READER_QUEEN_BEE_SAVE = 19,    // a queen bee's five saved fields (4 x 5)
    // steps of a byte: the zombie events (82 take and let go, 61), the player's (20 take and let go),
    // seat toggles (21), a rider's records coming and going, and frames
    READER_PUSHABLE_EVENTS = 20,
    READER_PUSHABLE_CHILDREN = 21,  // a pushable's rider flags, its event (zombie index, prop id) and base record
    READER_VENDING_SAVE = 24,       // a vending machine's attachment list (none) and its stock byte
    // a MachineActivate (type 90) as a peer sends it, bought at the vending machine by player (first byte)
    READER_MACHINE_ACTIVATE = 25,
    // a PlayerPutOnClothing (type 49) as a peer sends it, applied, then the clothing dispenser used twice
    READER_PUT_ON_CLOTHING = 26,
    // the booth's state (1 byte: bit 0 in use), then a MicroGameActivate as a peer sends it
    READER_MICRO_GAME_ACTIVATE = 32,
    READER_MICROGAME_CONFIRM = 33,   // the booth's state (1 byte), then a MicrogameActivateConfirm with its header
    READER_PAWN_SHOP_ACTIVATE = 34,  // frames to run after (1 byte), then a PawnShopDisplayActivate
    // records of 3: the cannon's event (CannonSetActive 64 as received, a use, its shot 59), sender, bit
    READER_CANNON_EVENTS = 28,
    READER_ROLLABLE_NET_STATE = 29,   // a short-form flag (1 byte), then a rollable's state with its drive force
    READER_PROP_THROWN = 30,          // a PropThrown (type 26) as a peer sends it of a bouncing prop
    READER_CANNON_SHOT = 31,          // the cannon's shot, a CreateAndLaunchProp (type 59) as a peer sends it
    READER_MINIGAME_JOIN_STATE = 35,  // a joining peer's minigame state: its flag byte, then the bike tutorial's record
    READER_MINIGAME_POINTS = 36,      // a MinigamePointsChange (type 19) as a peer sends it, to a running minigame
    READER_ECONOMY_SAVE = 37,         // the economy AI's save word (4), in the exterior level
    // One past the highest reader: the numbers are not in order.
    NUM_READERS = 38
};
static_assert(READER_PAWN_SHOP_ACTIVATE < NUM_READERS && READER_ECONOMY_SAVE < NUM_READERS);

constexpr int32_t OWNER_ID = 0x100;
constexpr int32_t FIRST_CHILD_ID = 0x101;
constexpr int32_t NUM_CHILDREN = 4;
constexpr int32_t HELD_CHILD_ID = 0x201;
constexpr int32_t PORTABLE_ID = 0x300;
constexpr int32_t PORTABLE_MESHES = 4;
constexpr int32_t FIRST_STATION_ID = 0x400;  // a workbench, a blender and a stove
constexpr int32_t SLOT_MACHINE_ID = 0x500;
constexpr int32_t FIRST_HUGE_PART_ID = 0x510;  // the huge machine's parts of functions 1, 2 and 19
constexpr int32_t HUGE_PART_FUNCTIONS[3] = {1, 2, 19};
constexpr int32_t LAUNCHER_VEHICLE_ID = 0x600;
constexpr int32_t ROCKET_ID = 0x601;  // the prop the vehicle's launcher throws
constexpr int32_t QUEEN_BEE_ID = 0x700;
constexpr int32_t QUEEN_BEE_JAR_ID = 0x701;
constexpr int32_t QUEEN_BEE_NUM_ZOMBIES = 8;  // the zombie records the bee's world holds
constexpr int32_t PUSHABLE_ID = 0x800;
constexpr int32_t VENDING_MACHINE_ID = 0x900;
constexpr int32_t CLOTHING_DISPENSER_ID = 0x901;
constexpr int32_t VENDING_STOCK = 3;
constexpr int32_t BOOTH_ID = 0xB00;
constexpr int32_t PAWN_DISPLAY_ID = 0xB01;
constexpr int32_t CANNON_ID = 0xA00;
constexpr int32_t ROLLABLE_ID = 0xA10;
constexpr int32_t BOUNCABLE_ID = 0xA11;

class cPropsWorld {
public:
    static constexpr float MAXIMUM_DURABILITY = 10.0f;

    cPropsWorld() : mManager(std::make_unique<cEnvironmentManager>(nullptr)) {
        mItem.mDurability = MAXIMUM_DURABILITY;
        mOwner = Make(OWNER_ID);
        mOwner->SetItemDefinition(&mItem);
        mOwnerObject = std::make_unique<testsupport::cTestGameObject>(mOwner, GAMEOBJECT_NONE, 5);
        mOwner->SetExtension(mOwnerObject.get());
        for (int32_t i = 0; i < NUM_CHILDREN; ++i) mChildren.push_back(Make(FIRST_CHILD_ID + i));
        cDynamicProp* other = Make(0x200);
        mOtherObject = std::make_unique<testsupport::cTestGameObject>(other, GAMEOBJECT_NONE, 1);
        other->SetExtension(mOtherObject.get());
        mOtherObject->AttachProp(0, Make(HELD_CHILD_ID));
        mPortableProp = Make(PORTABLE_ID);
        mPortableProp->SetItemDefinition(&mItem);
        mPortableObject = std::make_unique<cPortableProp>(mPortableProp);
        mPortableProp->SetExtension(mPortableObject.get());
        mModel.SetMeshes(mMeshes, PORTABLE_MESHES);
        mPortableInstance = std::make_unique<cTransModel>(&mModel);
        mPortableProp->mModelInstance = mPortableInstance.get();
    }
    ~cPropsWorld() {
        mPortableProp->mModelInstance = nullptr;
        // The game objects are this world's, not the factory's.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager->GetPropInSlot(slot))) prop->SetExtension(nullptr);
    }
    // Back to no child attached, so every input starts alike.
    void Clear() {
        mOwnerObject->ClearLinks();
        mOwner->mDurability = MAXIMUM_DURABILITY;
        mOwner->mUses = 0.0f;
        mOwner->mReaction = 0;
        mOwner->SetLinked(nullptr);
        for (cDynamicProp* child : mChildren) {
            child->mAttachLocatorType = 0;
            child->mAttachLocatorName = 0;
        }
    }
    cDynamicProp* Owner() { return mOwner; }
    cEnvironmentManager& Manager() { return *mManager; }
    testsupport::cTestGameObject& OwnerObject() { return *mOwnerObject; }
    cDynamicProp* Child(int32_t index) { return mChildren[static_cast<size_t>(index)]; }
    cDynamicProp* PortableProp() { return mPortableProp; }
    cPortableProp& PortableObject() { return *mPortableObject; }
    // Whole and shown again, of the first generation.
    void ClearPortable() {
        mPortableProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_HIDDEN;
        mPortableObject->SetBreakGeneration(0);
        mPortableObject->SetMeshIndexToEnable(-1);
        mPortableObject->ApplyPartMask(0xFFFFFFFFu, PORTABLE_MESHES);
    }

private:
    cDynamicProp* Make(int32_t id) {
        tDynamicPropParams params;
        params.mName = "Crate";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mInstanceId = id;
        return prop;
    }
    cPhysicsItem mItem;
    std::unique_ptr<cEnvironmentManager> mManager;
    cDynamicProp* mOwner = nullptr;
    std::unique_ptr<testsupport::cTestGameObject> mOwnerObject;
    std::unique_ptr<testsupport::cTestGameObject> mOtherObject;
    std::vector<cDynamicProp*> mChildren;
    const tModelMesh mMeshes[PORTABLE_MESHES] = {{HashName("door_left"), false, "door_left"},
                                                 {HashName("door_right"), false, "door_right"},
                                                 {HashName("COL_left"), true, "COL_left"},
                                                 {HashName("COL_right"), true, "COL_right"}};
    cModel mModel;
    cDynamicProp* mPortableProp = nullptr;
    std::unique_ptr<cPortableProp> mPortableObject;
    std::unique_ptr<cTransModel> mPortableInstance;
};

// A loaded door of the world, operational (setup stage 3) on its placement, closed at the start.
class cDoorRig : public cDoorServices {
public:
    explicit cDoorRig(cEnvironmentManager& manager) {
        mPlacement.SetName("FuzzDoor", 8);
        mPlacement.mInitialState = 1;
        tDynamicPropParams params;
        params.mName = "FuzzDoor";
        mProp = manager.CreateDynamicProp(params);
        mProp->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        SetDoorServices(this);
        mDoor = std::make_unique<cDoor>(mProp);
        Restart();
    }
    // Closed and operational again, as a new door.
    void Restart() {
        mDoor->Reset();
        mDoor->SetItemDefinition(&mItem);
        mDoor->FindPlacement("FuzzDoor");
    }
    ~cDoorRig() override { SetDoorServices(nullptr); }
    cDoorPlacement* FindPlacement(cScene*, uint32_t) override { return &mPlacement; }
    cDynamicProp* FindPropByName(cDynamicProp&, uint32_t) override { return nullptr; }
    void SendInteraction(cDoor&, int32_t, cGameActor*, float) override {}
    cGameActor* GetCurrentPlayer(cScene*) override { return nullptr; }
    cDoor& Door() { return *mDoor; }

private:
    cDoorItem mItem;
    cDoorPlacement mPlacement;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cDoor> mDoor;
};

// A pushable with ten zombies that may cling to it; the seats it allows come from the record.
class cPushableRig {
public:
    static constexpr int32_t NUM_ZOMBIES = 10;
    static constexpr uint8_t DETACH_ALL = 0xFF;
    static constexpr uint8_t UPDATE = 0xFE;       // a frame of the seats
    static constexpr uint8_t STOP_RIDING = 0xF0;  // 0xF0..0xF9: that zombie no longer rides

    explicit cPushableRig(cEnvironmentManager& manager) {
        mItem.mPushableType = 1;
        tDynamicPropParams params;
        params.mName = "DoridOvoravu";
        mProp = manager.CreateDynamicProp(params);
        mProp->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mProp->mControl = &mControl;
        mPushable = std::make_unique<cPushable>(mProp);
        mPushable->SetItemDefinition(&mItem);
    }
    ~cPushableRig() { mProp->mControl = nullptr; }
    // A pushable without zombies, of the seat count, owned by the controller.
    void Restart(int32_t seats, int32_t controller) {
        mPushable->AttachZombie(nullptr);
        mItem.mNumberOfZombiesAttachable = seats;
        mControl = static_cast<uint32_t>(controller) & 0x7u;
        for (testsupport::cLoneZombie& zombie : mZombies) zombie.Renew();
        for (cZombieInfo& zombie : mZombies) zombie.mFlags |= cPushable::ZOMBIE_RIDING;
    }
    cPushable& Pushable() { return *mPushable; }
    cDynamicProp* Prop() { return mProp; }
    cZombieInfo* Zombie(int32_t index) { return &mZombies[index % NUM_ZOMBIES]; }

private:
    cPushableItem mItem;
    cDynamicProp* mProp = nullptr;
    uint32_t mControl = 4;
    std::unique_ptr<cPushable> mPushable;
    testsupport::cLoneZombie mZombies[NUM_ZOMBIES];
};

// A machine's prop of the world with its instance id and, when given, its definition.
inline cDynamicProp* MakeMachineProp(cEnvironmentManager& manager, int32_t id, const cBaseItem* item,
                                     const char* name) {
    tDynamicPropParams params;
    params.mName = name;
    cDynamicProp* prop = manager.CreateDynamicProp(params);
    prop->mTransform->mInstanceId = id;
    if (item != nullptr) prop->SetItemDefinition(item);
    return prop;
}

// A slot machine of the world.
class cSlotMachineRig {
public:
    explicit cSlotMachineRig(cEnvironmentManager& manager) {
        mItem.mPayoutCount = 5;
        mMachineProp = MakeMachineProp(manager, SLOT_MACHINE_ID, &mItem, "Casino");
        mMachine = std::make_unique<cSlotMachine>(mMachineProp);
        mMachineProp->SetExtension(mMachine.get());
        mMachineProp->mTransform->mInstanceId = SLOT_MACHINE_ID;  // the machine's reset cleared it
    }
    ~cSlotMachineRig() { mMachineProp->SetExtension(nullptr); }
    cSlotMachine& Machine() { return *mMachine; }

private:
    cSlotMachineItem mItem;
    cDynamicProp* mMachineProp = nullptr;
    std::unique_ptr<cSlotMachine> mMachine;
};

// Three parts of a huge machine standing in the bank of their scene's casino state: the manager's
// scene must have one.
class cHugeMachineRig {
public:
    explicit cHugeMachineRig(cEnvironmentManager& manager) : mScene(manager.GetScene()) {
        for (int32_t i = 0; i < 3; ++i) {
            mHugeItems[i].mFunction = HUGE_PART_FUNCTIONS[i];
            mHugeItems[i].mCost = 1000;
            cDynamicProp* prop = MakeMachineProp(manager, FIRST_HUGE_PART_ID + i, &mHugeItems[i], "Casino");
            prop->mModelInstance = &mInstance;
            mParts[i] = std::make_unique<cSlotMachineHuge>(prop);
            prop->SetExtension(mParts[i].get());
            mParts[i]->Update(0.0f);  // takes its bank entry
        }
    }
    ~cHugeMachineRig() {
        for (auto& part : mParts) {
            part->GetOwner()->mModelInstance = nullptr;
            part->GetOwner()->SetExtension(nullptr);
        }
    }
    cSlotMachineHuge& Part(int32_t index) { return *mParts[index]; }
    cSlotMachineBank* Bank() { return GetSlotMachineBank(mScene); }

private:
    cScene* mScene = nullptr;
    cSlotMachineHugeItem mHugeItems[3];
    cTransModel mInstance;
    std::unique_ptr<cSlotMachineHuge> mParts[3];
};

// A weaponised vehicle whose launcher throws "Rocket", and one rocket lying free in the world.
class cLauncherVehicleRig {
public:
    explicit cLauncherVehicleRig(cEnvironmentManager& manager) {
        Name(mItem, "GunCar");
        mItem.mNumberOfSeats = 1;
        mItem.mLauncherPropToThrow.Set("Rocket");
        Name(mRocketItem, "Rocket");
        tDynamicPropParams params;
        params.mItem = &mItem;
        cDynamicProp* prop = manager.CreateDynamicProp(params);
        prop->mTransform->mInstanceId = LAUNCHER_VEHICLE_ID;
        params.mItem = &mRocketItem;
        mRocket = manager.CreateDynamicProp(params);
        mRocket->mTransform->mInstanceId = ROCKET_ID;
        mVehicle = std::make_unique<cWeaponizedVehicle>(prop);
        mVehicle->SetItemDefinition(&mItem);
    }
    ~cLauncherVehicleRig() { Clear(); }
    // The queue empty again, so every input starts alike.
    void Clear() { mVehicle->mProjectileQueue.SetCurrent(nullptr); }
    cWeaponizedVehicle& Vehicle() { return *mVehicle; }
    cDynamicProp* Rocket() { return mRocket; }

private:
    static void Name(cBaseItem& item, const char* name) {
        item.SetName(name, static_cast<int32_t>(std::strlen(name)));
        item.SetNameHash(HashName(name));
    }
    cWeaponizedVehicleItem mItem;
    cBaseItem mRocketItem;
    cDynamicProp* mRocket = nullptr;
    std::unique_ptr<cWeaponizedVehicle> mVehicle;
};

// A queen bee of the world with its jar, a crate that is no jar, eight zombie records and two
// players. The bee's breaks are only counted, so the same bee reads every input.
class cQueenBeeRig : public cQueenBeeServices {
public:
    explicit cQueenBeeRig(cEnvironmentManager& manager) : mPlayers{{nullptr, 0, 0}, {nullptr, 0, 1}} {
        mBeeItem.SetName("QueenBee", 8);
        mBeeItem.SetNameHash(HashName("QueenBee"));
        mJarItem.SetName("QueenBeeJar", 11);
        mJarItem.SetNameHash(HashName("QueenBeeJar"));
        tDynamicPropParams params;
        params.mName = "QueenBee";
        mBee = manager.CreateDynamicProp(params);
        mBee->SetItemDefinition(&mBeeItem);
        params.mName = "QueenBeeJar";
        mJar = manager.CreateDynamicProp(params);
        mJar->SetItemDefinition(&mJarItem);
        mJar->mTransform->mInstanceId = QUEEN_BEE_JAR_ID;
        for (int32_t i = 0; i < QUEEN_BEE_NUM_ZOMBIES; ++i) mZombies[i].mZombieIndex = i;
        SetQueenBeeServices(this);
        Restart();
    }
    ~cQueenBeeRig() override {
        mBee->SetExtension(nullptr);
        SetQueenBeeServices(nullptr);
    }
    // A new hovering bee, so every input starts alike.
    void Restart() {
        mBee->SetExtension(nullptr);
        mObject = std::make_unique<cQueenBee>(mBee);
        mBee->SetExtension(mObject.get());
        mBee->mTransform->mInstanceId = QUEEN_BEE_ID;
        mBee->mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
        mBee->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mBee->mDurability = 5.0f;
        for (cZombieInfo& zombie : mZombies) zombie.StorePosition(COORD3(1.0f, 0.0f, 3.0f));
    }
    void BreakProp(cDynamicProp&) override { ++mBreaks; }
    cZombieInfo* GetZombieByIndex(const cDynamicProp&, int32_t index) override {
        return index >= 0 && index < QUEEN_BEE_NUM_ZOMBIES ? &mZombies[index] : nullptr;
    }
    cGameActor* GetActorByIndex(const cDynamicProp&, int32_t index) override {
        return index >= 0 && index < 2 ? &mPlayers[index] : nullptr;
    }
    cGameActor* GetLocalPlayer(const cDynamicProp&) override { return &mPlayers[0]; }
    cQueenBee& Bee() { return *mObject; }
    cDynamicProp* Jar() { return mJar; }
    cGameActor* Player(int32_t index) { return &mPlayers[index & 1]; }
    bool IsZombie(const cZombieInfo* zombie) const {
        return zombie >= &mZombies[0] && zombie < &mZombies[QUEEN_BEE_NUM_ZOMBIES];
    }
    bool IsPlayer(const cGameActor* actor) const { return actor == &mPlayers[0] || actor == &mPlayers[1]; }

    int32_t mBreaks = 0;

private:
    cQueenBeeItem mBeeItem;
    cPhysicsItem mJarItem;
    cDynamicProp* mBee = nullptr;
    cDynamicProp* mJar = nullptr;
    std::unique_ptr<cQueenBee> mObject;
    testsupport::cLoneZombie mZombies[QUEEN_BEE_NUM_ZOMBIES];
    cPlayerActor mPlayers[2];
};

// A vending machine of stock 3 and a clothing dispenser of shoes, with the player, money and clothing
// manager they see; player 0 is this machine's.
class cDispenserRig : public cDispenserServices, public cSlotMachineServices {
public:
    explicit cDispenserRig(cEnvironmentManager& manager) : mPlayers{{nullptr, 0, 0}, {nullptr, 0, 1}} {
        mVendingItem.SetName("Soda", 4);
        mVendingItem.mCost = 50;
        mVendingItem.mMaxToDispense = VENDING_STOCK;
        mVendingItem.mDispensedItem.Set("SodaCan");
        mVendingProp = Make(manager, VENDING_MACHINE_ID, &mVendingItem);
        mVending = std::make_unique<cVendingMachine>(mVendingProp);
        mVendingProp->SetExtension(mVending.get());
        mDefaultItem.mIsReturnToDefault = true;
        mShoesItem.SetName("Shoes", 5);
        mShoesItem.mOutfitId = 98;
        mShoesItem.mParts[cClothingDispenserItem::PART_FEET] = true;
        mShoesItem.mParts[cClothingDispenserItem::PART_LEGS] = true;
        mClothing.GetOutfitTable().GetEntry(98)->mParts[cClothingDispenserItem::PART_FEET].Set("Yellow_Sneakers");
        mClothing.SetPartFlags("leg_Long_Robe", cClothingManager::LEG_COVERS_FEET);
        mClothingProp = Make(manager, CLOTHING_DISPENSER_ID, nullptr);
        mDispenser = std::make_unique<cClothingDispenser>(mClothingProp);
        mClothingProp->SetExtension(mDispenser.get());
        mDispenser->SetItemDefinition(&mShoesItem);
        mClothingProp->mTransform->mInstanceId = CLOTHING_DISPENSER_ID;
    }
    ~cDispenserRig() {
        mVendingProp->SetExtension(nullptr);
        mClothingProp->SetExtension(nullptr);
    }
    // A full machine again, and clothing as a new player wears it.
    void Restart() {
        mVending->Reset();
        mVending->Update(0.0f);
        mMoney = 1000;
        mCharged = 0;
        mClothing.ResetToDefaults(0);
        mClothing.RecordClothingSources(&mDefaultItem, 0);
    }
    cVendingMachine& Vending() { return *mVending; }
    cClothingDispenser& Dispenser() { return *mDispenser; }
    cClothingManager& Clothing() { return mClothing; }
    cGameActor* Player(int32_t index) { return &mPlayers[index & 1]; }
    int32_t GetCharged() const { return mCharged; }

    // ---- Both services ----
    float GetElapsedSeconds(const cDynamicProp&) override { return 1.0f; }
    bool IsRemote(const cGameActor* actor) override { return actor != &mPlayers[0]; }
    void PlayFrontEndSound(const char*) override {}
    void PlayFrontEndSound(const char*, const char*) override {}
    // ---- The vending machine's ----
    int32_t GetPlayerMoney() override { return mMoney; }
    bool IsLocalPlayer(const cGameActor* actor) override { return actor == &mPlayers[0]; }
    void AwardPlayerMoney(cDynamicProp&, cGameActor*, int32_t amount) override {
        mMoney += amount;
        mCharged -= amount;
    }
    void SendMachineActivate(cGameActor*, cDynamicProp&) override {}
    cDynamicProp* SpawnProp(cDynamicProp&, const char*) override { return nullptr; }
    void SendSwapPropState(cDynamicProp&, int32_t) override {}
    // ---- The clothing dispenser's ----
    int32_t GetPlayerMoney(const cGameActor*) override { return mMoney; }
    cClothingManager* GetClothingManager(const cDynamicProp&) override { return &mClothing; }
    int32_t GetClothingDispenserCount() override { return 1; }
    cClothingDispenserItem* GetClothingDispenser(int32_t) override { return &mShoesItem; }
    // The clothing manager's side of the event, as every machine applies it.
    void BroadcastPutOnClothing(cDynamicProp&, cPlayerPutOnClothingBroadcastEvent& event) override { Apply(event); }
    void Apply(const cPlayerPutOnClothingBroadcastEvent& event) {
        if (event.mAction != 0) return;
        char name[96];
        std::snprintf(name, sizeof(name), "%s%s", GetClothingPartPrefix(event.mBodyPart), event.mClothingName);
        mClothing.SetPartName(0, event.mBodyPart, name);
    }

private:
    static cDynamicProp* Make(cEnvironmentManager& manager, int32_t id, const cBaseItem* item) {
        return MakeMachineProp(manager, id, item, "Dispenser");
    }
    cVendingMachineItem mVendingItem;
    cClothingDispenserItem mShoesItem, mDefaultItem;
    cClothingManager mClothing{nullptr};
    cDynamicProp* mVendingProp = nullptr;
    cDynamicProp* mClothingProp = nullptr;
    std::unique_ptr<cVendingMachine> mVending;
    std::unique_ptr<cClothingDispenser> mDispenser;
    cPlayerActor mPlayers[2];
    int32_t mMoney = 1000;
    int32_t mCharged = 0;
};

// A microgame booth and a pawn shop display with their players, the booth's and the display's
// services answering for them: this machine is player 0's, every player can pay.
class cCasinoRig : public cMicroGameServices, public cPawnShopDisplayServices {
public:
    static constexpr int32_t BOOTH_PRICE = 250;
    static constexpr int32_t DISPLAY_PRICE = 1000;

    explicit cCasinoRig(cEnvironmentManager& manager) : mPlayers{{nullptr, 0, 0}, {nullptr, 0, 1}} {
        mBoothItem.SetName("booth_darts", 11);
        mBoothItem.mMicroGameType = 3;
        mBoothItem.mCost = BOOTH_PRICE;
        mDisplayItem.SetName("pawn_case", 9);
        std::strcpy(mDisplayItem.mItemToSpawn, "Katana");
        mDisplayItem.mTubeToUse = HashName("Tube_A");
        cEconomyValues::Create()->SetValue(HashName("Katana"), DISPLAY_PRICE);
        tDynamicPropParams params;
        params.mName = "booth";
        mBooth = manager.CreateDynamicProp(params);
        mBooth->SetItemDefinition(&mBoothItem);
        params.mName = "pawn_case";
        mDisplay = manager.CreateDynamicProp(params);
        mDisplay->SetItemDefinition(&mDisplayItem);
        SetMicroGameServices(this);
        SetPawnShopDisplayServices(this);
        Restart();
    }
    ~cCasinoRig() override {
        mBooth->SetExtension(nullptr);
        mDisplay->SetExtension(nullptr);
        SetMicroGameServices(nullptr);
        SetPawnShopDisplayServices(nullptr);
    }
    // A free booth and a display with nothing pending, so every input starts alike.
    void Restart() {
        mBooth->SetExtension(nullptr);
        mBoothObject = std::make_unique<cMicroGame>(mBooth);
        mBooth->SetExtension(mBoothObject.get());
        mBoothObject->SetItemDefinition(&mBoothItem);
        mBooth->mTransform->mInstanceId = BOOTH_ID;
        mDisplay->SetExtension(nullptr);
        mDisplayObject = std::make_unique<cPawnShopDisplay>(mDisplay);
        mDisplay->SetExtension(mDisplayObject.get());
        mDisplay->mTransform->mInstanceId = PAWN_DISPLAY_ID;
        mCharged = 0;
        mSpawns = 0;
        mNow = 1.0f;
    }
    // cMicroGameServices and cPawnShopDisplayServices.
    float GetElapsedSeconds(const cDynamicProp&) override { return mNow; }
    int32_t GetPlayerMoney() override { return 1000000; }
    float GetPlayerHealth() override { return 100.0f; }
    int32_t GetLocalPlayerIndex(const cDynamicProp&) override { return 0; }
    void AwardPlayerMoney(cDynamicProp&, cGameActor*, int32_t amount) override { mCharged -= amount; }
    int32_t RequestSpawnProp(cDynamicProp&, const tPropSpawnRequest&) override {
        ++mSpawns;
        return 1;
    }
    cMicroGame& Booth() { return *mBoothObject; }
    cPawnShopDisplay& Display() { return *mDisplayObject; }
    cGameActor* Player(int32_t index) { return &mPlayers[index & 1]; }

    float mNow = 1.0f;
    int32_t mCharged = 0;
    int32_t mSpawns = 0;

private:
    cMicroGameItem mBoothItem;
    cPawnShopDisplayItem mDisplayItem;
    cDynamicProp* mBooth = nullptr;
    cDynamicProp* mDisplay = nullptr;
    std::unique_ptr<cMicroGame> mBoothObject;
    std::unique_ptr<cPawnShopDisplay> mDisplayObject;
    cPlayerActor mPlayers[2];
};

}  // namespace fuzzprops
