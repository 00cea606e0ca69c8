// Questions the HUD asks of an item definition: which kind of interaction icon its props show.
#pragma once

#include <cstdint>

class cBaseItem;

// The interaction icon kinds (0 to 13) the HUD draws for an item.
constexpr int32_t HUD_ICON_PICKUP = 0;
constexpr int32_t HUD_ICON_FOOD = 1;
constexpr int32_t HUD_ICON_TOOL = 3;
constexpr int32_t HUD_ICON_KEY = 4;
constexpr int32_t HUD_ICON_USE = 5;
constexpr int32_t HUD_ICON_CLOTHING = 8;
constexpr int32_t HUD_ICON_MONEY = 10;
constexpr int32_t HUD_ICON_KNOWLEDGE = 12;
constexpr int32_t HUD_ICON_SPECIAL = 13;
// The key that opens with the special icon, and the pawn-shop display item that shows it.
constexpr int32_t SPECIAL_KEY_ITEM_ID = 85001;

// The first rule of the item's kinds that holds gives the kind; weapon-like items (pushables and
// rideables among them) are asked before the pushable rule, so they show the pick-up icon.
int32_t GetHudIconKind(const cBaseItem& item);

// The inventory HUD's questions. A prop with at most this fraction of its durability left is nearly
// used up, unless its item never wears out.
constexpr float NEARLY_USED_UP_FRACTION = 0.35f;
bool IsNearlyUsedUp(const cBaseItem& item, float remaining);
// A prop's durability as a percentage of its item's full durability; -1 for an item without one (or
// one that never wears out).
float GetDurabilityPercent(const cBaseItem& item, float durability);
// The two item kinds the HUD's glow tells apart: food and drink, and the parts of a combination weapon.
bool IsFoodKind(const cBaseItem& item);
bool IsComboKind(const cBaseItem& item);
// Whether the item has a weapon record, and whether that record is special (a weapon that never wears
// out).
bool HasWeaponRecord(const cBaseItem& item);
bool HasSpecialWeaponRecord(const cBaseItem& item);
