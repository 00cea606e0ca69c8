// What prop code asks of an item definition before it decides what to do with a prop: the class
// tests by type query, the class test by class name, the item kinds of the kind table, the part of a
// zombie a prop takes when stuck on one, and the definition's names.
#pragma once

#include <cstdint>

class cBaseItem;
class cProp;

bool IsButtonPropItem(const cBaseItem* item);
bool IsItemDispenserItem(const cBaseItem* item);
bool IsClothingDispenserItem(const cBaseItem* item);
bool IsBlockingVolumeItem(const cBaseItem* item);
bool IsClothingItem(const cBaseItem* item);
bool IsToolItem(const cBaseItem* item);
bool IsSimpleAgentItem(const cBaseItem* item);
bool IsPortableItem(const cBaseItem* item);
bool IsSlotMachineItem(const cBaseItem* item);
bool IsSlotMachineHugeItem(const cBaseItem* item);
bool IsPawnShopDisplayItem(const cBaseItem* item);
bool IsVendingMachineItem(const cBaseItem* item);
bool IsClusterLauncherItem(const cBaseItem* item);
bool IsWeaponizedVehicleItem(const cBaseItem* item);
bool IsDelayedActivationItem(const cBaseItem* item);
bool IsCinematicsItem(const cBaseItem* item);
bool IsUtilityItem(const cBaseItem* item);
bool IsDummyObjectItem(const cBaseItem* item);
bool IsBumperItem(const cBaseItem* item);
bool IsMicroGameItem(const cBaseItem* item);
bool IsZombieLureItem(const cBaseItem* item);

// The item definition a prop was made from; null for no prop or a prop that is not dynamic.
const cBaseItem* GetPropItem(const cProp* prop);
// "cFoodItem": any food; "cDrinkItem": food of "FoodType" 0; "cFirearmItem": a firearm. Names are
// whole and case matters; any other name matches nothing.
bool IsPropOfItemClass(const char* className, const cProp* prop);
// The hash of item kind index; 0 (after an assertion) outside 0..369.
uint32_t GetItemNameHash(int32_t index);
// Whether the prop's item is kind index; a carried weapon that wraps another prop answers for the
// wrapped prop.
bool IsActorOfKind(const cProp* prop, int32_t index);
// The zombie parts a prop occupies when it is stuck on a zombie: masks take the head, stuffed toys
// and barrels the torso, pylons and buckets the top of the head; 0 for anything else.
uint32_t GetZombieAttachMask(const cProp* prop);
bool IsFireworkBazookaItem(const cBaseItem* item);
// A spray item other than the power guitar.
bool IsUsableSpray(const cProp* prop);
// "" without a name.
const char* GetModelName(const cBaseItem* item);
const char* GetAudioName(const cBaseItem* item);
// The name the definition keeps before those two, its merged file's; "" without one.
const char* GetNameRecordText(const cBaseItem* item);
