// cDynamicProp: its name, the game object kind of its item class and the instanced prop names.
#include "source/common/ai/environmentmanager/dynamicprop.h"

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

void cDynamicProp::SetName(const char* name) {
    SafeStrCopy(mName, name != nullptr ? name : "", NAME_LENGTH);
    mNameHash = HashName(mName);
}

namespace {

struct tClassKind {
    uint32_t mClassHash;
    int32_t mKind;
};

bool NameIs(const char* name, const char* expected) { return name != nullptr && strcmp(name, expected) == 0; }

int32_t FirstClassKind(const cBaseItem& item, const tClassKind* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (item.IsA(table[i].mClassHash)) return table[i].mKind;
    return GAMEOBJECT_NONE;
}

#define CLASS_KIND(name, kind) \
    { HashName(name), kind }

constexpr tClassKind VEHICLE_CLASSES[] = {
    CLASS_KIND("cWheelchairBikeItem", GAMEOBJECT_WHEELCHAIR_BIKE),
    CLASS_KIND("cBikeItem", GAMEOBJECT_BIKE),
    CLASS_KIND("cWheelchairTankItem", GAMEOBJECT_WHEELCHAIR_TANK),
    CLASS_KIND("cZombieTankItem", GAMEOBJECT_ZOMBIE_TANK),
};
constexpr tClassKind MACHINE_CLASSES[] = {
    CLASS_KIND("cApplianceItem", GAMEOBJECT_APPLIANCE),
    CLASS_KIND("cPushableItem", GAMEOBJECT_PUSHABLE),
    CLASS_KIND("cHelicopterItem", GAMEOBJECT_HELICOPTER),
    CLASS_KIND("cKCTrainItem", GAMEOBJECT_KC_TRAIN),
    CLASS_KIND("cRideableItem", GAMEOBJECT_RIDEABLE),
    CLASS_KIND("cRollableItem", GAMEOBJECT_ROLLABLE),
    CLASS_KIND("cCannonItem", GAMEOBJECT_CANNON),
    CLASS_KIND("cComboStationItem", GAMEOBJECT_COMBO_STATION),
    CLASS_KIND("cClothingDispenserItem", GAMEOBJECT_CLOTHING_DISPENSER),
    CLASS_KIND("cButtonPropItem", GAMEOBJECT_BUTTON_PROP),
    CLASS_KIND("cItemDispenserItem", GAMEOBJECT_ITEM_DISPENSER),
    CLASS_KIND("cClothingItem", GAMEOBJECT_CLOTHING),
    CLASS_KIND("cSlotMachineItem", GAMEOBJECT_SLOT_MACHINE),
    CLASS_KIND("cSlotMachineHugeItem", GAMEOBJECT_SLOT_MACHINE_HUGE),
    CLASS_KIND("cPawnShopDisplayItem", GAMEOBJECT_PAWN_SHOP_DISPLAY),
    CLASS_KIND("cVendingMachineItem", GAMEOBJECT_VENDING_MACHINE),
};
constexpr tClassKind FIXTURE_CLASSES[] = {
    CLASS_KIND("cPokerTableItem", GAMEOBJECT_POKER_TABLE),
    CLASS_KIND("cDummyObjectItem", GAMEOBJECT_DUMMY_OBJECT),
    CLASS_KIND("cBlockingVolumeItem", GAMEOBJECT_BLOCKING_VOLUME),
    CLASS_KIND("cMicroGameItem", GAMEOBJECT_MICRO_GAME),
    CLASS_KIND("cZombieLureItem", GAMEOBJECT_ZOMBIE_LURE),
    CLASS_KIND("cClusterLauncherItem", GAMEOBJECT_CLUSTER_LAUNCHER),
};

#undef CLASS_KIND

template <size_t N>
int32_t FirstClassKind(const cBaseItem& item, const tClassKind (&table)[N]) {
    return FirstClassKind(item, table, N);
}

constexpr const char* INSTANCED_PROP_NAMES[] = {
    "Chair_1",
    "Chair_2",
    "Chair_3",
    "Chair_4",
    "Chair_5",
    "Chair_6",
    "Chair_8",
    "PatioTable",
    "slot_barnyard_bonanza",
    "slot_barnyard_bonanza_WIN",
    "slot_burning_rubber",
    "slot_burning_rubber_WIN",
    "slot_cash_diet",
    "slot_cash_diet_WIN",
    "slot_doctor_cash",
    "slot_doctor_cash_WIN",
    "slot_doctor_cash_YUC",
    "slot_doctor_cash_YUC_WIN",
    "slot_killer_blackjack",
    "slot_kings_crown",
    "slot_kings_crown_YUC",
    "slot_kings_crown_WIN",
    "slot_kings_crown_YUC_WIN",
    "slot_lucky_lapdance",
    "slot_lucky_lapdance_YUC",
    "slot_lucky_lapdance_WIN",
    "slot_lucky_lapdance_YUC_WIN",
    "slot_volt_boy",
    "slot_volt_boy_YUC",
    "slot_volt_boy_WIN",
    "slot_volt_boy_YUC_WIN",
    "slot_monster_moolah",
    "slot_monster_moolah_WIN",
    "slot_reel_it_in",
    "slot_reel_it_in_WIN",
    "slot_roaring_engines",
    "slot_roaring_engines_WIN",
    "slot_sugar_daddy",
    "slot_sugar_daddy_YUC",
    "slot_sugar_daddy_WIN",
    "slot_sugar_daddy_YUC_WIN",
    "slot_trouble_turkeys",
    "slot_trouble_turkeys_YUC",
    "slot_trouble_turkeys_WIN",
    "slot_trouble_turkeys_YUC_WIN",
    "slot_videopoker_draw",
    "slot_videopoker_draw_YUC",
    "slot_yachts_of_fun",
    "slot_yachts_of_fun_WIN",
    "MetalBarricade",
};
static_assert(sizeof(INSTANCED_PROP_NAMES) / sizeof(INSTANCED_PROP_NAMES[0]) == 50);

}  // namespace

int32_t FindInstancedPropName(uint32_t nameHash) {
    for (int32_t i = 0; i < 50; ++i)
        if (HashName(INSTANCED_PROP_NAMES[i]) == nameHash) return i;
    return -1;
}

int32_t ChooseGameObjectKind(const cBaseItem* item, const char* itemName) {
    if (item == nullptr) return GAMEOBJECT_NONE;
    if (item->IsA("cFirearmItem")) {
        if (NameIs(itemName, "TeddyBearSentryGun")) return GAMEOBJECT_BEAR_SENTRY_GUN;
        return item->HasProjectileRecord() ? GAMEOBJECT_PROJECTILE_LAUNCHING_GUN : GAMEOBJECT_GUN;
    }
    if (item->IsA("cQueenBeeItem")) return GAMEOBJECT_QUEEN_BEE;
    if (item->IsA("cPlayerWeaponItem") && item->HasBounceRecord()) return GAMEOBJECT_BOUNCABLE;
    if (item->IsA("cExplosiveItem")) return GAMEOBJECT_EXPLOSIVE;
    if (item->IsA("cDelayedActivationItem")) return GAMEOBJECT_DELAYED_ACTIVATION;
    if (item->IsA("cBumperItem")) return GAMEOBJECT_BUMPER;
    int32_t kind = FirstClassKind(*item, VEHICLE_CLASSES);
    if (kind != GAMEOBJECT_NONE) return kind;
    if (item->IsA("cVehicleItem")) return GAMEOBJECT_VEHICLE;
    if (item->IsA("cToolItem") && NameIs(itemName, "fe_watch")) return GAMEOBJECT_WATCH_OBJECT;
    if ((kind = FirstClassKind(*item, MACHINE_CLASSES)) != GAMEOBJECT_NONE) return kind;
    if (item->IsA("cDoorItem")) return GAMEOBJECT_DOOR;
    if ((kind = FirstClassKind(*item, FIXTURE_CLASSES)) != GAMEOBJECT_NONE) return kind;
    if (item->IsA("cProjectileLauncherItem")) {
        const bool fireworks = NameIs(itemName, "FireworksBazooka") || NameIs(itemName, "FireworksBazooka_reward") ||
                               NameIs(itemName, "FireworksBazooka_Bomber");
        return fireworks ? GAMEOBJECT_FIREWORKS_BAZOOKA : GAMEOBJECT_PROJECTILE_LAUNCHER;
    }
    if (item->IsA("cWeaponizedVehicleItem")) return GAMEOBJECT_WEAPONIZED_VEHICLE;
    if (item->IsA("cPlayerWeaponItem")) return GAMEOBJECT_PLAYER_WEAPON;
    if (item->IsA("cPortableItem")) return GAMEOBJECT_PORTABLE_PROP;
    if (NameIs(itemName, "SafehouseGate")) return GAMEOBJECT_SAFEHOUSE_GATE;
    if (item->IsA("cUtilityItem")) return GAMEOBJECT_UTILITY_OBJECT;
    return GAMEOBJECT_NONE;
}
