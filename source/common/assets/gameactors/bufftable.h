// The buffs a player has earned: a level per buff, the unit value each level is worth, and their
// development display.
#pragma once

#include <cstdint>

// X(enumerator, unit, shown with a value): buffs 0 to 24.
// clang-format off
#define GM_BUFFS(X) \
    X(BUFF_GAMBLING_POKER_LUCK, 0.1f, true) \
    X(BUFF_GAMBLING_SLOT_PAYOUT, 0.1f, true) \
    X(BUFF_GAMBLING_SLOT_LUCK, 0.1f, true) \
    X(BUFF_ECONOMY_PAWN_SHOP_ITEM_DISCOUNT, 0.1f, true) \
    X(BUFF_ALCOHOL_SICKNESS_IMMUNITIY, 1.0f, false) \
    X(BUFF_FOOD_EFFECT_SMALL, 0.5f, true) \
    X(BUFF_FOOD_EFFECT_LARGE, 1.0f, true) \
    X(BUFF_JUICE_EFFECT_DURATION, 2.0f, true) \
    X(BUFF_DURABILITY_EDGED_WEAPON, 3.0f, true) \
    X(BUFF_DURABILITY_CONSTRUCTION_ITEM, 3.0f, true) \
    X(BUFF_DURABILITY_TOY_ITEM, 3.0f, true) \
    X(BUFF_DURABILITY_FURNITURE_ITEM, 3.0f, true) \
    X(BUFF_DURABILITY_SPORTS_ITEM, 3.0f, true) \
    X(BUFF_DURABILITY_ENTERTAINMENT_ITEM, 3.0f, true) \
    X(BUFF_SURVIVOR_NATURE, 1.0f, false) \
    X(BUFF_MELEE_ATTACK, 0.5f, true) \
    X(BUFF_DURABILITY_BIKE, 3.0f, true) \
    X(BUFF_DURABILITY_4_WHEEL_VEHICLE, 3.0f, true) \
    X(BUFF_SKATEBOARD_TRICK, 3.0f, false) \
    X(BUFF_PP_ON_ZOMBIE_THRESHOLD, 0.25f, true) \
    X(BUFF_PP_ON_RERODI_KILL, 0.25f, true) \
    X(BUFF_PP_ON_SURVIVOR_ACTION, 0.25f, true) \
    X(BUFF_PP_ON_WEAPON_KILL, 0.1f, true) \
    X(BUFF_ECONOMY_PAWN_SHOP_ITEM_DISCOUNT2, 0.1f, true) \
    X(BUFF_PP_ON_FEMALE_SURVIVOR_ACTION, 0.1f, true)
// clang-format on

enum eBuff : int32_t {
#define GM_BUFF_ENUM(name, unit, valued) name,
    GM_BUFFS(GM_BUFF_ENUM)
#undef GM_BUFF_ENUM
        NUM_BUFFS
};

// The value of one level of the buff; 1.0 for an index outside 0 to 24.
float GetStatusFactorForKind(int32_t buff);

class cBuffTable {
public:
    // The table of the user player of the index (0 to 3); null for any other index.
    static cBuffTable* ForPlayer(int32_t playerIndex);
    // Buff levels; an index outside the table reads 0 and is not stored.
    int32_t GetLevel(int32_t buff) const;
    void SetLevel(int32_t buff, int32_t level);
    void Clear();
    // "Buffs:" at (0.8, 0.27), then a line per buff above level 0 (every buff while
    // "missions_everything_unlocked" is on) from y 0.3 down in steps of 0.015.
    void DrawDebug() const;

private:
    int32_t mLevels[NUM_BUFFS] = {};
};
