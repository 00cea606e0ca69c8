/*
 * Answers questions about item definitions without keeping any state of its own. The class tests
 * use the definition's run-time type query, the kind tests compare against entries of the numbered
 * kind table, and the name getters read text from the physics item part of a definition. Questions
 * about a prop's class first go through GetPropItem, which turns the prop into its definition or
 * null. The class tests take null as no match and the name getters answer it with an empty string,
 * so those results can be passed on without a check.
 */
#include "source/common/ai/environmentmanager/itemclassqueries.h"

#include <cstring>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"

namespace {
// The null test comes first because As is a member call on the item. The one-line class tests
// below all rely on it to answer false for a missing definition.
template <typename T>
bool IsOf(const cBaseItem* item) {
    return item != nullptr && item->As<T>() != nullptr;
}

// Item kinds of the kind table, by number.
constexpr int32_t KIND_BUCKET = 5;
constexpr int32_t KIND_PYLON = 23;
constexpr int32_t KIND_FIREWORKS_BAZOOKA = 201;
constexpr int32_t KIND_POWER_GUITAR = 313;
constexpr int32_t KIND_FIREWORKS_BAZOOKA_REWARD = 325;

// One mask and the kinds that earn it. mCount says how many of the twelve slots are filled: the
// first row lists 8 kinds, so its last four slots are 0, and scanning them would wrongly test for
// kind 0. Keep mCount in step when adding a kind.
struct tAttachMask {
    uint32_t mMask;
    int32_t mKinds[12];
    int32_t mCount;
};
// Tested in this order; the first kind that matches decides.
constexpr tAttachMask ATTACH_MASKS[] = {
    {0x100, {98, 167, 168, 169, 170, KIND_BUCKET, KIND_PYLON, 136}, 8},
    {0x301, {66, 265, 236}, 3},
    {0x30, {39, 40, 37, 38, 101, 102, 103, 104, 105, 106, 72, 73}, 12},
};

// This one is recognised by its name, hashed at compile time, and not by a number in the kind
// table.
constexpr uint32_t BOMBER_BAZOOKA_HASH = HashName("FireworksBazooka_Bomber");
}  // namespace

bool IsButtonPropItem(const cBaseItem* item) { return IsOf<cButtonPropItem>(item); }
bool IsItemDispenserItem(const cBaseItem* item) { return IsOf<cItemDispenserItem>(item); }
bool IsClothingDispenserItem(const cBaseItem* item) { return IsOf<cClothingDispenserItem>(item); }
bool IsBlockingVolumeItem(const cBaseItem* item) { return IsOf<cBlockingVolumeItem>(item); }
bool IsClothingItem(const cBaseItem* item) { return IsOf<cClothingItem>(item); }
bool IsToolItem(const cBaseItem* item) { return IsOf<cToolItem>(item); }
bool IsSimpleAgentItem(const cBaseItem* item) { return IsOf<cSimpleAgentItem>(item); }
bool IsPortableItem(const cBaseItem* item) { return IsOf<cPortableItem>(item); }
bool IsSlotMachineItem(const cBaseItem* item) { return IsOf<cSlotMachineItem>(item); }
bool IsSlotMachineHugeItem(const cBaseItem* item) { return IsOf<cSlotMachineHugeItem>(item); }
bool IsPawnShopDisplayItem(const cBaseItem* item) { return IsOf<cPawnShopDisplayItem>(item); }
bool IsVendingMachineItem(const cBaseItem* item) { return IsOf<cVendingMachineItem>(item); }
bool IsClusterLauncherItem(const cBaseItem* item) { return IsOf<cClusterLauncherItem>(item); }
bool IsWeaponizedVehicleItem(const cBaseItem* item) { return IsOf<cWeaponizedVehicleItem>(item); }
bool IsDelayedActivationItem(const cBaseItem* item) { return IsOf<cDelayedActivationItem>(item); }
bool IsCinematicsItem(const cBaseItem* item) { return IsOf<cCinematicsItem>(item); }
bool IsUtilityItem(const cBaseItem* item) { return IsOf<cUtilityItem>(item); }
bool IsDummyObjectItem(const cBaseItem* item) { return IsOf<cDummyObjectItem>(item); }
bool IsBumperItem(const cBaseItem* item) { return IsOf<cBumperItem>(item); }
bool IsMicroGameItem(const cBaseItem* item) { return IsOf<cMicroGameItem>(item); }
bool IsZombieLureItem(const cBaseItem* item) { return IsOf<cZombieLureItem>(item); }

const cBaseItem* GetPropItem(const cProp* prop) {
    // The static_cast below checks nothing at run time, so a prop that is not dynamic has to be
    // turned away here.
    if (prop == nullptr || !prop->IsDynamic()) return nullptr;
    return static_cast<const cDynamicProp*>(prop)->mItemDef;
}

bool IsPropOfItemClass(const char* className, const cProp* prop) {
    const cBaseItem* item = GetPropItem(prop);
    if (className == nullptr || item == nullptr) return false;
    // Fetched once because two of the names need it. It is null for anything but food, so the
    // drink test checks it before reading mFoodType. A food with mFoodType 1 answers true to
    // "cFoodItem" and false to "cDrinkItem".
    const cFoodItem* food = item->As<cFoodItem>();
    if (strcmp(className, "cFoodItem") == 0) return food != nullptr;
    if (strcmp(className, "cDrinkItem") == 0) return food != nullptr && food->mFoodType == 0;
    if (strcmp(className, "cFirearmItem") == 0) return item->As<cFirearmItem>() != nullptr;
    return false;
}

uint32_t GetItemNameHash(int32_t index) { return GetItemKindHash(index); }

// A dynamic prop's name hash is its item definition's.
bool IsActorOfKind(const cProp* prop, int32_t index) { return IsItem(prop, index); }

// Walks the rows in order and stops at the first matching kind. Kind 265 matches nothing in the
// first row, then the second entry of the second row, and gives 0x301. That mask also contains the
// bit 0x100, so testing this bit alone does not tell the first two rows apart.
uint32_t GetZombieAttachMask(const cProp* prop) {
    for (const tAttachMask& entry : ATTACH_MASKS)
        for (int32_t i = 0; i < entry.mCount; ++i)
            if (IsActorOfKind(prop, entry.mKinds[i])) return entry.mMask;
    return 0;
}

bool IsFireworkBazookaItem(const cBaseItem* item) {
    if (item == nullptr) return false;
    const uint32_t hash = item->GetNameHash();
    // Any of the three hashes is enough, and the item's class plays no part. Two of them are
    // looked up in the kind table on each call.
    return hash == BOMBER_BAZOOKA_HASH || hash == GetItemKindHash(KIND_FIREWORKS_BAZOOKA) ||
           hash == GetItemKindHash(KIND_FIREWORKS_BAZOOKA_REWARD);
}

bool IsUsableSpray(const cProp* prop) {
    const cBaseItem* item = GetPropItem(prop);
    // The class test runs first, so for a null or non-dynamic prop the kind is never asked.
    return IsOf<cSprayItem>(item) && !IsActorOfKind(prop, KIND_POWER_GUITAR);
}

// A null item and an item that is not a physics item both end up as a null physics pointer, hence
// the single test before the name is read. The two getters below work the same way on other
// fields.
const char* GetModelName(const cBaseItem* item) {
    const cPhysicsItem* physics = item != nullptr ? item->As<cPhysicsItem>() : nullptr;
    return physics != nullptr ? physics->mAssetFilename.GetText() : "";
}

const char* GetAudioName(const cBaseItem* item) {
    const cPhysicsItem* physics = item != nullptr ? item->As<cPhysicsItem>() : nullptr;
    return physics != nullptr ? PooledText(physics->mAudioItemName) : "";
}

const char* GetNameRecordText(const cBaseItem* item) {
    const cPhysicsItem* physics = item != nullptr ? item->As<cPhysicsItem>() : nullptr;
    return physics != nullptr ? PooledText(physics->mMergedFilename) : "";
}
