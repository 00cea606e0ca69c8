// The game object factory's creators: the class of each type id that is built, made in a slot of
// the factory and set up by its Init.
#include <array>

#include "source/common/ai/environmentmanager/appliance.h"
#include "source/common/ai/environmentmanager/bearsentrygun.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/clothingprops.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/environmentmanager/wheelchair.h"
#include "source/common/ai/environmentmanager/zombielure.h"
#include "source/common/ai/environmentmanager/zombietank.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/rollable.h"

namespace {

// The creators of the game object classes by type id. A class not built yet has none: its props
// have no game object, and behave as props with an all-default one.
using tGameObjectCreator = cDynamicPropExtension* (*)(cGameObjectFactory& factory, cDynamicProp* owner);

// The object in a slot, set up by its class's Init once it stands.
template <typename T>
cDynamicPropExtension* MakeGameObject(cGameObjectFactory& factory, cDynamicProp* owner) {
    // Create takes the slot and builds T in it for this owner. It can come back null, for instance
    // when no slot is free, so the result is tested before use.
    T* object = factory.Create<T>(owner);
    // Init runs as a second step because T's constructor has finished by then: a virtual call made
    // from Init reaches T's own overrides, which a call from a base class constructor would not.
    // Without an object, Init is skipped and the null goes on to the caller.
    if (object != nullptr) object->Init();
    // The conversion to the base pointer compiles only for a T derived from cDynamicPropExtension,
    // so a class outside that family cannot be entered in the table below.
    return object;
}

// The table is computed at compile time, so it is ready before any code runs and needs no
// registration call. An index outside NUM_GAMEOBJECT_KINDS would stop the compilation instead of
// writing past the array.
constexpr std::array<tGameObjectCreator, NUM_GAMEOBJECT_KINDS> GAMEOBJECT_CREATORS = [] {
    // The empty braces set each entry to null. A type id that gets no assignment below keeps that
    // null, which HasGameObjectClass reads as having no class.
    std::array<tGameObjectCreator, NUM_GAMEOBJECT_KINDS> creators{};
    creators[GAMEOBJECT_PORTABLE_PROP] = &MakeGameObject<cPortableProp>;
    creators[GAMEOBJECT_PLAYER_WEAPON] = &MakeGameObject<cPlayerWeapon>;
    // Entries are placed by id, so the order of these lines does not matter, but a second
    // assignment to the same id would silently replace the first. A derived class needs its own
    // line: were this id mapped to cPlayerWeapon, the prop would get an object without the fuse,
    // the thrower or the lured zombies.
    creators[GAMEOBJECT_EXPLOSIVE] = &MakeGameObject<cExplosive>;
    creators[GAMEOBJECT_DELAYED_ACTIVATION] = &MakeGameObject<cDelayedActivation>;
    creators[GAMEOBJECT_MICRO_GAME] = &MakeGameObject<cMicroGame>;
    creators[GAMEOBJECT_PROJECTILE_LAUNCHER] = &MakeGameObject<cProjectileLauncher>;
    creators[GAMEOBJECT_FIREWORKS_BAZOOKA] = &MakeGameObject<cFireworksBazooka>;
    creators[GAMEOBJECT_CLUSTER_LAUNCHER] = &MakeGameObject<cClusterLauncher>;
    creators[GAMEOBJECT_GUN] = &MakeGameObject<cGun>;
    creators[GAMEOBJECT_BEAR_SENTRY_GUN] = &MakeGameObject<cBearSentryGun>;
    creators[GAMEOBJECT_PROJECTILE_LAUNCHING_GUN] = &MakeGameObject<cProjectileLaunchingGun>;
    creators[GAMEOBJECT_ZOMBIE_LURE] = &MakeGameObject<cZombieLure>;
    creators[GAMEOBJECT_COMBO_STATION] = &MakeGameObject<cComboStation>;
    creators[GAMEOBJECT_VEHICLE] = &MakeGameObject<cVehicle>;
    creators[GAMEOBJECT_DOOR] = &MakeGameObject<cDoor>;
    creators[GAMEOBJECT_BLOCKING_VOLUME] = &MakeGameObject<cBlockingVolume>;
    creators[GAMEOBJECT_DUMMY_OBJECT] = &MakeGameObject<cDummyObject>;
    creators[GAMEOBJECT_UTILITY_OBJECT] = &MakeGameObject<cUtilityObject>;
    creators[GAMEOBJECT_SAFEHOUSE_GATE] = &MakeGameObject<cSafehouseGate>;
    creators[GAMEOBJECT_WATCH_OBJECT] = &MakeGameObject<cWatchObject>;
    creators[GAMEOBJECT_CLOTHING] = &MakeGameObject<cClothing>;
    creators[GAMEOBJECT_BUTTON_PROP] = &MakeGameObject<cButtonProp>;
    creators[GAMEOBJECT_APPLIANCE] = &MakeGameObject<cAppliance>;
    creators[GAMEOBJECT_PUSHABLE] = &MakeGameObject<cPushable>;
    creators[GAMEOBJECT_ZOMBIE_TANK] = &MakeGameObject<cZombieTank>;
    creators[GAMEOBJECT_SLOT_MACHINE] = &MakeGameObject<cSlotMachine>;
    creators[GAMEOBJECT_SLOT_MACHINE_HUGE] = &MakeGameObject<cSlotMachineHuge>;
    creators[GAMEOBJECT_WEAPONIZED_VEHICLE] = &MakeGameObject<cWeaponizedVehicle>;
    creators[GAMEOBJECT_BIKE] = &MakeGameObject<cBike>;
    creators[GAMEOBJECT_WHEELCHAIR_BIKE] = &MakeGameObject<cWheelchairBike>;
    creators[GAMEOBJECT_WHEELCHAIR_TANK] = &MakeGameObject<cWheelchairTank>;
    creators[GAMEOBJECT_QUEEN_BEE] = &MakeGameObject<cQueenBee>;
    creators[GAMEOBJECT_HELICOPTER] = &MakeGameObject<cHelicopter>;
    creators[GAMEOBJECT_CLOTHING_DISPENSER] = &MakeGameObject<cClothingDispenser>;
    creators[GAMEOBJECT_ITEM_DISPENSER] = &MakeGameObject<cItemDispenser>;
    creators[GAMEOBJECT_VENDING_MACHINE] = &MakeGameObject<cVendingMachine>;
    creators[GAMEOBJECT_PAWN_SHOP_DISPLAY] = &MakeGameObject<cPawnShopDisplay>;
    creators[GAMEOBJECT_POKER_TABLE] = &MakeGameObject<cPokerTable>;
    creators[GAMEOBJECT_KC_TRAIN] = &MakeGameObject<cKCTrain>;
    creators[GAMEOBJECT_RIDEABLE] = &MakeGameObject<cRideable>;
    creators[GAMEOBJECT_CANNON] = &MakeGameObject<cCannon>;
    creators[GAMEOBJECT_BOUNCABLE] = &MakeGameObject<cBouncable>;
    creators[GAMEOBJECT_BUMPER] = &MakeGameObject<cBumper>;
    creators[GAMEOBJECT_ROLLABLE] = &MakeGameObject<cRollable>;
    return creators;
}();

}  // namespace

// Looks the type up in the table and lets the creator build the object in one of this factory's
// slots. The caller must expect null in three cases: a type without a class, a missing owner, or a
// creator that got no object.
cDynamicPropExtension* cGameObjectFactory::CreateGameObject(int32_t type, cDynamicProp* owner) {
    // Both tests come before the table is read and before a slot is taken, so a refused call
    // leaves the pools and their counts as they were.
    if (!HasGameObjectClass(type) || owner == nullptr) return nullptr;
    return GAMEOBJECT_CREATORS[type](*this, owner);
}

bool cGameObjectFactory::HasGameObjectClass(int32_t type) {
    // The order of the tests matters: the two range checks keep a negative id, or one equal to
    // NUM_GAMEOBJECT_KINDS, from being used as an index. Only then is the entry read, and a null
    // one means that no class is built for this type.
    return type >= 0 && type < NUM_GAMEOBJECT_KINDS && GAMEOBJECT_CREATORS[type] != nullptr;
}
