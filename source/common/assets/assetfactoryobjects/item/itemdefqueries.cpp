// The HUD icon kind of an item definition, from its type queries in the order the HUD ranks them.
#include "source/common/assets/assetfactoryobjects/item/itemdefqueries.h"

#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

namespace {

// Turns an item definition into answers for the HUD: an icon kind, a wear state and a few facts
// about its type. The icon lookup walks a constant table of type queries first, then a fixed chain
// of checks, some of which also read a field. Position decides the icon when an item answers
// several queries. The other functions are independent of that order, and none of them keeps state
// or changes the item.
struct tIconRule {
    eItemQuery mQuery;
    int32_t mKind;
};

// The rules before the clothing body part, in the order they are asked.
constexpr tIconRule KIND_RULES[] = {
    {ITEM_QUERY_VEHICLE, HUD_ICON_USE},
    {ITEM_QUERY_KNOWLEDGE, HUD_ICON_KNOWLEDGE},
    {ITEM_QUERY_FOOD, HUD_ICON_FOOD},
    {ITEM_QUERY_MICRO_GAME, HUD_ICON_USE},
    {ITEM_QUERY_WEAPON, HUD_ICON_PICKUP},
    {ITEM_QUERY_NPC, HUD_ICON_USE},
    {ITEM_QUERY_APPLIANCE, HUD_ICON_USE},
    {ITEM_QUERY_PUSHABLE, HUD_ICON_PICKUP},
    {ITEM_QUERY_ROLLABLE, HUD_ICON_PICKUP},
    {ITEM_QUERY_CANNON, HUD_ICON_PICKUP},
    {ITEM_QUERY_COMBO_STATION, HUD_ICON_USE},
    {ITEM_QUERY_CLOTHING_DISPENSER, HUD_ICON_CLOTHING},
    {ITEM_QUERY_ITEM_DISPENSER, HUD_ICON_PICKUP},
    {ITEM_QUERY_BUTTON_PROP, HUD_ICON_USE},
};

}  // namespace

int32_t GetHudIconKind(const cBaseItem& item) {
    for (const tIconRule& rule : KIND_RULES)
        if (item.AnswerQuery(rule.mQuery) != nullptr) return rule.mKind;
    // Reached only when no table rule matched, so a weapon or food that also names a body part
    // keeps the icon of its table rule.
    if (const cPhysicsItem* physics = item.As<cPhysicsItem>(); physics && physics->mBodyPartClothingIsAttachedTo != 0)
        return HUD_ICON_CLOTHING;
    if (item.AnswerQuery(ITEM_QUERY_TOOL) != nullptr) return HUD_ICON_TOOL;
    if (item.AnswerQuery(ITEM_QUERY_MONEY) != nullptr) return HUD_ICON_MONEY;
    if (const cKeyItem* key = item.As<cKeyItem>())
        return key->mKeyItemID == SPECIAL_KEY_ITEM_ID ? HUD_ICON_SPECIAL : HUD_ICON_KEY;
    const cPawnShopDisplayItem* display = item.As<cPawnShopDisplayItem>();
    if (display == nullptr) return HUD_ICON_USE;
    return HashName(display->mItemToSpawn) == HashName("Quellix") ? HUD_ICON_SPECIAL : HUD_ICON_USE;
}

bool IsNearlyUsedUp(const cBaseItem& item, float remaining) {
    const auto* physics = item.As<cPhysicsItem>();
    // Tested before the fraction, so an unlimited item is never nearly used up even at 0. The
    // limit itself counts: 0.35 gives true.
    if (physics != nullptr && physics->mUnlimitedDurability) return false;
    return remaining <= NEARLY_USED_UP_FRACTION;
}

float GetDurabilityPercent(const cBaseItem& item, float durability) {
    const auto* physics = item.As<cPhysicsItem>();
    // The negated comparison also turns away a NaN, and keeps zero out of the division below. With
    // a full durability of 120, 30 left gives 25; the result is not clamped to 100.
    if (physics == nullptr || physics->mUnlimitedDurability || !(physics->mDurability > 0.0f)) return -1.0f;
    return durability / physics->mDurability * 100.0f;
}

bool IsFoodKind(const cBaseItem& item) { return item.As<cFoodItem>() != nullptr; }

bool IsComboKind(const cBaseItem& item) { return item.GetComboCard() != nullptr; }

bool HasWeaponRecord(const cBaseItem& item) { return item.As<cWeaponItem>() != nullptr; }

bool HasSpecialWeaponRecord(const cBaseItem& item) {
    const auto* weapon = item.As<cWeaponItem>();
    return weapon != nullptr && weapon->mUnlimitedDurability;
}
