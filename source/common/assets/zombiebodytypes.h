// The 32 named zombie body types, in their ids' order: the zombie class items, the load sets, the
// layout objects and the texture variation map all name a set by these. Header-only, so the render
// library's readers take them without the asset libraries.
#pragma once

#include <cstdint>

constexpr int32_t NUM_NAMED_BODY_TYPES = 32;

inline constexpr const char* ZOMBIE_BODY_TYPE_NAMES[NUM_NAMED_BODY_TYPES] = {
    "zombie_fat",          "zombie_fat_female",  "zombie_skinny",      "zombie_skinny_female",
    "zombie_bertha",       "zombie_bride",       "zombie_cheerleader", "zombie_cocktaildress",
    "zombie_construction", "zombie_cop",         "zombie_dealer",      "zombie_kitty",
    "zombie_knife",        "zombie_maintenance", "zombie_protester",   "zombie_protester_female",
    "zombie_sandwich",     "zombie_showgirl",    "zombie_soldier",     "zombie_stripper",
    "zombie_kxr",          "zombie_waitress",    "looter",             "mercenary",
    "mercenary_army",      "mercenary_helix",    "mercenary_kc",       "soldier",
    "zombie_gas",          "pro_zombie_bowling", "pro_zombie_trucker", "pro_zombie_cop",
};
