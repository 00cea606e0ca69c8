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
