// The player interface's button names, by button index. Definitions name the buttons their actions
// and awards need; the names are turned into indices once, when a definition is read.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t PLAYERBUTTON_COUNT = 95;  // also the index that means no button
constexpr int32_t PLAYERBUTTON_NONE = PLAYERBUTTON_COUNT;
constexpr int32_t PLAYERBUTTON_QUICK_ATTACK = 4;
constexpr int32_t PLAYERBUTTON_CHARGEATTACK_SHORT = 8;
constexpr int32_t PLAYERBUTTON_CHARGEATTACK_LONG = 9;
constexpr int32_t PLAYERBUTTON_QUICKRELEASE = 11;
constexpr int32_t PLAYERBUTTON_HAND_TO_HAND_SHIFT = 70;
constexpr int32_t PLAYERBUTTON_WEAPON_ATTACK_RESERVED_FOR_SURVIVOR = 94;

namespace playerbuttons_detail {
struct tNamedButton {
    int32_t mIndex;
    const char* mName;
};
// The buttons gameplay code names; the others have no name here yet and match nothing.
inline constexpr tNamedButton NAMED_BUTTONS[] = {
    {0, "PLAYERBUTTON_JUMP"},
    {PLAYERBUTTON_QUICK_ATTACK, "PLAYERBUTTON_QUICK_ATTACK"},
    {PLAYERBUTTON_CHARGEATTACK_SHORT, "PLAYERBUTTON_CHARGEATTACK_SHORT"},
    {PLAYERBUTTON_CHARGEATTACK_LONG, "PLAYERBUTTON_CHARGEATTACK_LONG"},
    {PLAYERBUTTON_QUICKRELEASE, "PLAYERBUTTON_QUICKRELEASE"},
    {PLAYERBUTTON_HAND_TO_HAND_SHIFT, "PLAYERBUTTON_HAND_TO_HAND_SHIFT"},
    {PLAYERBUTTON_WEAPON_ATTACK_RESERVED_FOR_SURVIVOR, "PLAYERBUTTON_WEAPON_ATTACK_RESERVED_FOR_SURVIVOR"},
};
constexpr std::array<const char*, PLAYERBUTTON_COUNT> MakeNames() {
    std::array<const char*, PLAYERBUTTON_COUNT> names{};
    for (const char*& name : names) name = "";
    for (const tNamedButton& button : NAMED_BUTTONS) names[button.mIndex] = button.mName;
    return names;
}
}  // namespace playerbuttons_detail

inline constexpr std::array<const char*, PLAYERBUTTON_COUNT> gPlayerButtonNames = playerbuttons_detail::MakeNames();

// The index of the button of that name, without regard to case; PLAYERBUTTON_NONE for none.
int32_t FindPlayerButtonNoCase(const char* text);
